#include "app/onboarding/OnboardingView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "app/onboarding/AppBundleDragSource.h"
#include "app/onboarding/MenuBarIllustration.h"
#include "app/onboarding/OnboardingGlyphs.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingRouter.h"
#include "app/style/ActivityAppearance.h"
#include "app/style/SundialMark.h"

namespace tallyvane {
namespace {

constexpr int headingSize = 26;
constexpr int calloutSize = 13;
constexpr int captionSize = 11;
constexpr int largeControlHeight = 32;

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

QFont sized(int pixels, QFont::Weight weight = QFont::Normal) {
  QFont made;
  made.setPixelSize(pixels);
  made.setWeight(weight);
  return made;
}

QString colorRule(const QColor& color) {
  return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}

// Every text handed to the window is shown as it is: never read as markup.
QLabel* label(const std::string& text, const QFont& textFont, const QColor& color, Qt::Alignment alignment) {
  auto* made = new QLabel(qt(text));
  made->setTextFormat(Qt::PlainText);
  made->setWordWrap(true);
  made->setAlignment(alignment);
  made->setFont(textFont);
  made->setStyleSheet(colorRule(color));
  return made;
}

SundialMark* sundialMark(int side, const QColor& ink) {
  auto* mark = new SundialMark(side);
  mark->setForeground(ink);
  return mark;
}

class GlyphView final : public QWidget {
 public:
  GlyphView(OnboardingGlyph glyph, QColor color, int width, int side)
      : glyph_(glyph), color_(std::move(color)), side_(side) {
    setFixedSize(width, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    OnboardingGlyphs::draw(painter, glyph_, QRectF((width() - side_) / 2.0, 0, side_, side_), color_);
  }

 private:
  OnboardingGlyph glyph_;
  QColor color_;
  int side_;
};

class RoundedBox final : public QWidget {
 public:
  RoundedBox(QColor fill, qreal radius) : fill_(std::move(fill)), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(rect(), radius_, radius_);
  }

 private:
  QColor fill_;
  qreal radius_;
};

// A small indeterminate progress indicator: twelve spokes, the brightest one turning.
class Spinner final : public QWidget {
 public:
  explicit Spinner(QColor color) : color_(std::move(color)) {
    setFixedSize(16, 16);
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      phase_ = (phase_ + 1) % spokes;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < spokes; ++spoke) {
      QColor shade = color_;
      shade.setAlphaF(
          static_cast<float>(0.25 + 0.75 * ((spoke - phase_ + spokes) % spokes) / (spokes - 1.0)));
      painter.setPen(QPen(shade, 1.6, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(0, -3.6), QPointF(0, -6.8));
      painter.rotate(360.0 / spokes);
    }
  }

 private:
  static constexpr int spokes = 12;
  QColor color_;
  QTimer timer_;
  int phase_ = 0;
};

QString buttonStyle(OnboardingButton::Style style, const ActivityAppearance& appearance) {
  const QColor accent = ActivityAppearance::accent();
  switch (style) {
    case OnboardingButton::Style::prominent: {
      QColor faded = accent;
      faded.setAlphaF(0.45f);
      return QStringLiteral(
                 "QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 0 "
                 "12px; }"
                 "QPushButton:hover { background: %2; }"
                 "QPushButton:pressed { background: %3; }"
                 "QPushButton:disabled { background: %4; color: rgba(255, 255, 255, 200); }")
          .arg(accent.name(), accent.lighter(106).name(), accent.darker(112).name(),
               faded.name(QColor::HexArgb));
    }
    case OnboardingButton::Style::standard:
      return QStringLiteral(
                 "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                 " padding: 0 12px; }"
                 "QPushButton:pressed { background: %4; }"
                 "QPushButton:disabled { color: %5; }")
          .arg(appearance.surface.name(), appearance.ink.name(), appearance.line.darker(110).name(),
               appearance.softSurface.name(), appearance.muted.name());
    case OnboardingButton::Style::link:
      break;
  }
  return QStringLiteral(
             "QPushButton { background: transparent; color: %1; border: none; padding: 0; }"
             "QPushButton:hover { text-decoration: underline; }")
      .arg(accent.name());
}

struct Builder {
  OnboardingView& view;
  const ActivityAppearance& appearance;
  QVBoxLayout& layout;

  void add(QWidget* widget, int top, Qt::Alignment alignment = {}) const {
    layout.addSpacing(top);
    layout.addWidget(widget, 0, alignment);
  }

  QPushButton* button(const OnboardingButton& item) const {
    auto* made = new QPushButton(qt(item.title));
    made->setEnabled(item.enabled);
    made->setStyleSheet(buttonStyle(item.style, appearance));
    if (item.style == OnboardingButton::Style::link) {
      made->setFont(sized(calloutSize));
      made->setCursor(Qt::PointingHandCursor);
      made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
      made->setFont(sized(calloutSize, QFont::Medium));
      made->setFixedHeight(largeControlHeight);
      made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    OnboardingView* target = &view;
    const OnboardingAction action = item.action;
    QObject::connect(made, &QPushButton::clicked, target, [target, action] { target->perform(action); });
    return made;
  }

  QWidget* buttons(const std::vector<OnboardingButton>& items) const {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const auto& item : items) {
      column->addWidget(button(item));
    }
    return stack;
  }

  QWidget* links(const std::vector<OnboardingButton>& items) const {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(18);
    line->addStretch();
    for (const auto& item : items) {
      line->addWidget(button(item), 0, Qt::AlignVCenter);
    }
    line->addStretch();
    return row;
  }

  QWidget* waiting(const std::string& text) const {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addStretch();
    line->addWidget(new Spinner(appearance.muted), 0, Qt::AlignVCenter);
    auto* words = label(text, sized(calloutSize), appearance.ink, Qt::AlignLeft | Qt::AlignVCenter);
    words->setWordWrap(false);
    line->addWidget(words, 0, Qt::AlignVCenter);
    line->addStretch();
    return row;
  }

  QWidget* notice(const OnboardingNotice& item) const {
    auto* box = new RoundedBox(appearance.softSurface, 9);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(7);
    line->addWidget(new GlyphView(item.glyph, appearance.ink, 16, 16), 0, Qt::AlignTop);
    line->addWidget(label(item.text, sized(calloutSize), appearance.ink, Qt::AlignLeft | Qt::AlignVCenter),
                    1);
    return box;
  }

  QWidget* instructions(const OnboardingInstructions& item) const {
    auto* box = new RoundedBox(appearance.softSurface, 12);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(
        label(item.caption, sized(captionSize, QFont::DemiBold), appearance.muted, Qt::AlignLeft));
    for (const auto& row : item.rows) {
      auto* line = new QHBoxLayout;
      line->setSpacing(10);
      line->addWidget(new GlyphView(row.glyph, ActivityAppearance::accent(), 18, 16), 0, Qt::AlignTop);
      line->addWidget(label(row.text, sized(calloutSize), appearance.ink, Qt::AlignLeft), 1);
      column->addLayout(line);
    }
    return box;
  }
};

}  // namespace

OnboardingView::OnboardingView(OnboardingModel& model, OnboardingRouter& router,
                               std::function<std::string()> site, QUrl desktopEntry, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(model),
      router_(router),
      site_(std::move(site)),
      desktopEntry_(std::move(desktopEntry)) {
  setWindowTitle(QStringLiteral("Welcome to Tallyvane"));
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(40, 40, 40, 28);
  frame->setSpacing(0);
  QObject::connect(&model_, &OnboardingModel::changed, this, &OnboardingView::follow);
  // Built hidden once, so the window has its size before it is placed.
  render();
}

void OnboardingView::perform(OnboardingAction action) {
  switch (action) {
    case OnboardingAction::beginSignIn:
      model_.beginSignIn();
      return;
    case OnboardingAction::reopenSignIn:
      model_.reopenSignIn();
      return;
    case OnboardingAction::cancelSignIn:
      model_.cancelSignIn();
      return;
    case OnboardingAction::allowScreenAccess:
      model_.allowScreenAccess();
      return;
    case OnboardingAction::retryCaptureAccess:
      model_.retryCaptureAccess();
      return;
    case OnboardingAction::postponeAutoTrack:
      // After setup there is nothing to put off: "Not Now" ends the explanation and goes back to the
      // activity window it came from. The last step would say Auto Track fills in the day, which
      // it cannot in this session.
      if (std::exchange(explainingScreenAccess_, false) && model_.setupComplete()) {
        stale_ = true;
        router_.close();
        router_.open(QStringLiteral("activity"));
        router_.activate();
        return;
      }
      model_.postponeAutoTrack();
      return;
    case OnboardingAction::resumeAutoTrackSetup:
      model_.resumeAutoTrackSetup();
      return;
    case OnboardingAction::done:
      router_.close();
      return;
    case OnboardingAction::viewYourDay:
      router_.close();
      router_.open(QStringLiteral("activity"));
      router_.activate();
      return;
  }
}

void OnboardingView::explainScreenAccess() {
  explainingScreenAccess_ = true;
  render();
}

void OnboardingView::follow() {
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  render();
}

void OnboardingView::render() {
  stale_ = false;
  const OnboardingState state = OnboardingState::of(model_, site_ ? site_() : std::string(),
                                                    router_.trayShown(), explainingScreenAccess_);
  OnboardingPage page = onboardingPage(state);
  if (!rebuild_ && content_ && page == page_) {
    return;
  }
  rebuild_ = false;
  ++builds_;
  page_ = std::move(page);
  const OnboardingStep step = onboardingStep(state);
  const bool stepChanged = step_.has_value() && *step_ != step;
  step_ = step;

  auto* frame = static_cast<QVBoxLayout*>(layout());
  if (content_) {
    // A button of the old content may be the one whose click is being handled: let it go later.
    frame->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  content_ = build(page_);
  frame->addWidget(content_);
  const int height = frame->totalHeightForWidth(windowWidth);
  setFixedSize(windowWidth, height > 0 ? height : frame->totalSizeHint().height());

  if (stepChanged && isVisible()) {
    auto* fade = new QGraphicsOpacityEffect(content_);
    content_->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<QWidget> faded = content_;
    QObject::connect(animation, &QPropertyAnimation::finished, this, [faded] {
      if (faded) {
        faded->setGraphicsEffect(nullptr);
      }
    });
    animation->start();
  }
}

QWidget* OnboardingView::build(const OnboardingPage& page) {
  const ActivityAppearance appearance = ActivityAppearance::of(palette());
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  Builder builder{*this, appearance, *column};

  switch (page.art) {
    case OnboardingArt::sundial:
      builder.add(sundialMark(56, appearance.ink), 0, Qt::AlignHCenter);
      break;
    case OnboardingArt::applicationIcon: {
      auto* icon = new AppBundleDragSource(desktopEntry_, AppBundleDragSource::DragTexts::hidden);
      icon->setFixedSize(72, 72);
      builder.add(icon, 0, Qt::AlignHCenter);
      break;
    }
    case OnboardingArt::menuBar:
      builder.add(new MenuBarIllustration, 0, Qt::AlignHCenter);
      break;
  }
  builder.add(label(page.heading, sized(headingSize, QFont::DemiBold), appearance.ink, Qt::AlignHCenter), 20);
  builder.add(label(page.subheading, sized(calloutSize), appearance.muted, Qt::AlignHCenter), 8);
  if (page.instructions) {
    builder.add(builder.instructions(*page.instructions), 20);
  }

  if (page.actionAreaHeight) {
    auto* area = new QWidget;
    area->setFixedHeight(*page.actionAreaHeight);
    auto* inner = new QVBoxLayout(area);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(14);
    inner->addStretch();
    if (page.waiting) {
      inner->addWidget(builder.waiting(*page.waiting));
    }
    if (!page.links.empty()) {
      inner->addWidget(builder.links(page.links));
    }
    if (!page.buttons.empty()) {
      inner->addWidget(builder.buttons(page.buttons));
    }
    inner->addStretch();
    builder.add(area, 24);
  } else {
    if (page.waiting) {
      builder.add(builder.waiting(*page.waiting), 24);
    }
    if (!page.buttons.empty()) {
      builder.add(builder.buttons(page.buttons), page.instructions ? 20 : 24);
    }
    if (!page.links.empty()) {
      builder.add(builder.links(page.links), 14);
    }
  }
  if (page.notice) {
    builder.add(builder.notice(*page.notice), 14);
  }
  builder.add(label(page.footnote, sized(captionSize), appearance.muted, Qt::AlignHCenter), 22);
  content->show();
  return content;
}

void OnboardingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ActivityAppearance::of(palette()).background);
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return belongs to the step's default button alone, and only while it is enabled.
    if (const auto action = page_.returnAction()) {
      perform(*action);
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OnboardingView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && content_) {
    // The colours are the widgets' own: the same page is built again in the new ones.
    rebuild_ = true;
    follow();
  }
}

void OnboardingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_ || rebuild_) {
    render();
  }
}

}  // namespace tallyvane
