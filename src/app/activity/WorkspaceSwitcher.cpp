#include "app/activity/WorkspaceSwitcher.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/activity/ActivitySymbol.h"
#include "app/activity/BannerText.h"
#include "app/style/AppearancePreference.h"
#include "app/style/PlainText.h"

namespace tallyvane {

namespace {

constexpr int holdMilliseconds = 600;
constexpr int fadeMilliseconds = 1400;

QColor mixed(const QColor& from, const QColor& to, double amount) {
  return QColor::fromRgbF(static_cast<float>(to.redF() + (from.redF() - to.redF()) * amount),
                          static_cast<float>(to.greenF() + (from.greenF() - to.greenF()) * amount),
                          static_cast<float>(to.blueF() + (from.blueF() - to.blueF()) * amount));
}

QFont sized(QFont font, int pixelSize, QFont::Weight weight) {
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// One workspace of the list: monogram, name, the timer line, the mark; its fill follows the pointer.
class WorkspaceRowButton final : public QPushButton {
 public:
  WorkspaceRowButton(WorkspaceRowModel model, const ActivityAppearance& appearance, QWidget* parent)
      : QPushButton(parent), appearance_(appearance) {
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setModel(std::move(model));
  }

  const WorkspaceRowModel& model() const { return model_; }

  void setModel(WorkspaceRowModel model) {
    model_ = std::move(model);
    setEnabled(!model_.disabled);
    PlainText::setToolTip(*this, model_.help());
    setAccessibleName(QString::fromStdString(model_.accessibilityLabel()));
    setCheckable(model_.isCurrent);
    setChecked(model_.isCurrent);
    setMinimumHeight(model_.timer ? 50 : 38);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovering = underMouse() && isEnabled();
    QColor fill = Qt::transparent;
    switch (model_.background(hovering)) {
      case WorkspaceRowModel::Background::clear:
        break;
      case WorkspaceRowModel::Background::softSurface:
        fill = appearance_.softSurface;
        break;
      case WorkspaceRowModel::Background::accentSoft:
        fill = appearance_.accentSoft;
        fill.setAlphaF(fill.alphaF() * static_cast<float>(model_.backgroundOpacity(hovering)));
        break;
    }
    if (fill.alpha() > 0) {
      QPainterPath shape;
      shape.addRoundedRect(QRectF(rect()), 7, 7);
      painter.fillPath(shape, fill);
    }
    if (!isEnabled())
      painter.setOpacity(0.5);
    // The monogram tile.
    const QRectF tile(8, (height() - 24) / 2.0, 24, 24);
    QPainterPath square;
    square.addRoundedRect(tile.adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
    painter.fillPath(square, model_.isCurrent ? appearance_.accentSoft : appearance_.softSurface);
    painter.setPen(QPen(appearance_.line, 0.5));
    painter.drawPath(square);
    painter.setFont(sized(font(), 11, QFont::Bold));
    painter.setPen(model_.isCurrent ? appearance_.accentText : appearance_.ink);
    painter.drawText(tile, Qt::AlignCenter, QString::fromStdString(model_.monogram()));

    // The mark at the trailing edge.
    const double markRight = width() - 8;
    const QRectF markBox(markRight - 11, (height() - 11) / 2.0, 11, 11);
    switch (model_.mark()) {
      case WorkspaceRowModel::Mark::checkmark:
        ActivitySymbol::paint(painter, ActivitySymbol::Shape::check, markBox, ActivityAppearance::accent());
        break;
      case WorkspaceRowModel::Mark::arrow:
        ActivitySymbol::paint(painter, ActivitySymbol::Shape::arrowRight, markBox, appearance_.accentText);
        break;
      case WorkspaceRowModel::Mark::none:
        break;
    }

    // The name and the timer line.
    const double left = tile.right() + 10;
    const double textWidth = markRight - 11 - 8 - left;
    const QFont nameFont = sized(font(), 13, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const QFont lineFont = sized(font(), 11, QFont::Normal);
    const QFontMetricsF lineMetrics(lineFont);
    const double block = nameMetrics.height() + (model_.timer ? 2 + lineMetrics.height() : 0);
    double top = (height() - block) / 2;
    painter.setFont(nameFont);
    painter.setPen(appearance_.ink);
    painter.drawText(
        QRectF(left, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(QString::fromStdString(model_.workspace.name), Qt::ElideRight, textWidth));
    if (!model_.timer)
      return;
    top += nameMetrics.height() + 2;
    const QColor lineColor = model_.timerElsewhere() ? appearance_.accentText : appearance_.muted;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ActivityAppearance::accent());
    painter.drawEllipse(QRectF(left, top + (lineMetrics.height() - 6) / 2, 6, 6));
    painter.setFont(lineFont);
    painter.setPen(lineColor);
    const QString duration = QString::fromStdString(model_.timerLineDuration());
    const double durationWidth = lineMetrics.horizontalAdvance(duration);
    const double titleLeft = left + 11;
    const double titleWidth = std::max(0.0, textWidth - 11 - durationWidth);
    const QString title =
        lineMetrics.elidedText(QString::fromStdString(model_.timerLineTitle()), Qt::ElideRight, titleWidth);
    painter.drawText(QRectF(titleLeft, top, titleWidth, lineMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(QRectF(titleLeft + lineMetrics.horizontalAdvance(title), top, durationWidth + 1,
                            lineMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, duration);
  }

 private:
  WorkspaceRowModel model_;
  ActivityAppearance appearance_;
};

}  // namespace

WorkspaceList::WorkspaceList(const WorkspaceChoices& choices, const ActivityAppearance& appearance,
                             std::function<void(const std::string&)> choose, std::function<void()> manage,
                             QWidget* parent)
    : QFrame(parent, Qt::Popup), appearance_(appearance), choose_(std::move(choose)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(340);
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, appearance.background);
  setPalette(ground);
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(QStringLiteral("Workspaces"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);

  QLabel* header = BannerText::label(11, QFont::DemiBold, this);
  header->setText(QStringLiteral("Workspaces"));
  BannerText::color(*header, appearance.muted);
  header->setContentsMargins(10, 4, 10, 6);
  column->addWidget(header);

  notice_ = new QWidget(this);
  auto* line = new QHBoxLayout(notice_);
  line->setContentsMargins(10, 0, 10, 8);
  line->setSpacing(6);
  auto* symbol = new ActivitySymbol(ActivitySymbol::Shape::alertCircle, 13, notice_);
  symbol->setColor(appearance.ink);
  noticeText_ = BannerText::label(12, QFont::Normal, notice_);
  noticeText_->setWordWrap(true);
  BannerText::color(*noticeText_, appearance.ink);
  line->addWidget(symbol, 0, Qt::AlignTop);
  line->addWidget(noticeText_, 1);
  column->addWidget(notice_);

  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(2);
  column->addLayout(rowsLayout_);
  setChoices(choices);

  auto* separator = new QWidget(this);
  separator->setFixedHeight(13);
  separator->setAutoFillBackground(false);
  auto* band = new QFrame(separator);
  band->setGeometry(0, 6, 324, 1);
  band->setAutoFillBackground(true);
  QPalette lineColor = band->palette();
  lineColor.setColor(QPalette::Window, appearance.line);
  band->setPalette(lineColor);
  column->addWidget(separator);

  manage_ = new QPushButton(QStringLiteral("Manage Workspaces on the Web"), this);
  manage_->setFlat(true);
  manage_->setFont(sized(manage_->font(), 12, QFont::Normal));
  QPalette muted = manage_->palette();
  muted.setColor(QPalette::ButtonText, appearance.muted);
  manage_->setPalette(muted);
  manage_->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 8px 6px 40px; border: none;"));
  auto* arrow = new ActivitySymbol(ActivitySymbol::Shape::arrowUpRight, 10, manage_);
  arrow->setColor(appearance.muted);
  arrow->move(8 + 7, 9);
  connect(manage_, &QPushButton::clicked, this, [this, manage] {
    close();
    if (manage)
      manage();
  });
  column->addWidget(manage_);
}

void WorkspaceList::setChoices(const WorkspaceChoices& choices) {
  notice_->setVisible(choices.notice.has_value());
  noticeText_->setText(QString::fromStdString(choices.notice.value_or(std::string())));
  std::vector<WorkspaceRowModel> models = WorkspaceSwitcherModel{choices}.rows();
  const bool sameRows =
      std::equal(models.begin(), models.end(), rows_.begin(), rows_.end(),
                 [](const WorkspaceRowModel& model, const QPushButton* row) {
                   return static_cast<const WorkspaceRowButton*>(row)->model().workspace == model.workspace;
                 });
  if (sameRows) {
    // The rows stay where the pointer and the focus are; only what they show follows.
    for (std::size_t i = 0; i < models.size(); ++i)
      static_cast<WorkspaceRowButton*>(rows_[i])->setModel(std::move(models[i]));
  } else {
    for (QPushButton* row : std::exchange(rows_, {}))
      delete row;
    for (WorkspaceRowModel& model : models) {
      auto* row = new WorkspaceRowButton(std::move(model), appearance_, this);
      connect(row, &QPushButton::clicked, this, [this, row] {
        const WorkspaceRowModel& chosen = row->model();
        row->setChecked(chosen.isCurrent);
        if (chosen.isCurrent)
          return;
        const std::string id = chosen.workspace.id;
        close();
        if (choose_)
          choose_(id);
      });
      rowsLayout_->addWidget(row);
      rows_.push_back(row);
    }
  }
  adjustSize();
}

WorkspaceSwitcher::WorkspaceSwitcher(const AppearancePreference& preference, Choose choose,
                                     std::function<void()> manage, QWidget* parent)
    : QPushButton(parent), preference_(preference), choose_(std::move(choose)), manage_(std::move(manage)) {
  fade_.setStartValue(1.0);
  fade_.setEndValue(0.0);
  fade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    flash_ = value.toDouble();
    update();
  });
  connect(this, &QPushButton::clicked, this, &WorkspaceSwitcher::toggleList);
  connect(&preference_, &AppearancePreference::changed, this, qOverload<>(&QWidget::update));
  setChoices({});
}

WorkspaceSwitcher::~WorkspaceSwitcher() {
  closeList();
}

ActivityAppearance WorkspaceSwitcher::appearance() const {
  return preference_.appearance(palette());
}

void WorkspaceSwitcher::setChoices(const WorkspaceChoices& choices) {
  model_.choices = choices;
  // An open list follows: its rows' timer lines, marks and the notice change while it is shown.
  if (list_ && list_->isVisible())
    list_->setChoices(choices);
  setEnabled(!choices.switching);
  PlainText::setToolTip(*this, model_.help());
  setAccessibleName(QString::fromStdString(model_.accessibilityLabel()));
  updateGeometry();
  update();
}

void WorkspaceSwitcher::setSwitchCount(std::int64_t count) {
  const bool changed = switchCount_ && *switchCount_ != count;
  switchCount_ = count;
  if (changed && !preference_.reduceMotion())
    startFlash();
}

void WorkspaceSwitcher::startFlash() {
  fade_.stop();
  flash_ = 1.0;
  update();
  fade_.setDuration(holdMilliseconds + fadeMilliseconds);
  // Held for the first 0.6 s, then eased out over 1.4 s.
  fade_.setEasingCurve(QEasingCurve::Linear);
  fade_.setKeyValues({{0.0, 1.0}, {0.3, 1.0}, {1.0, 0.0}});
  fade_.start();
}

void WorkspaceSwitcher::toggleList() {
  if (list_) {
    closeList();
    return;
  }
  auto* list = new WorkspaceList(
      model_.choices, appearance(),
      [this](const std::string& id) {
        if (choose_)
          choose_(id);
      },
      [this] {
        if (manage_)
          manage_();
      },
      this);
  list_ = list;
  list->adjustSize();
  list->move(mapToGlobal(QPoint(width() / 2 - list->width() / 2, height() + 4)));
  list->show();
}

void WorkspaceSwitcher::closeList() {
  if (list_)
    list_->close();
}

QSize WorkspaceSwitcher::sizeHint() const {
  const QFont name = sized(font(), 12, QFont::DemiBold);
  const QFontMetrics metrics(name);
  int width = 12 + metrics.horizontalAdvance(QString::fromStdString(model_.labelName())) +
              metrics.horizontalAdvance(QStringLiteral("  ")) + 9 + 12;
  if (model_.labelShowsTimer())
    width += 13 + metrics.horizontalAdvance(QStringLiteral(" "));
  return {width, std::max(26, metrics.height() + 10)};
}

void WorkspaceSwitcher::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled())
    painter.setOpacity(0.55);
  const ActivityAppearance colors = appearance();
  const QFont name = sized(font(), 12, QFont::DemiBold);
  const QFontMetricsF metrics(name);
  double x = 12;
  const double middle = height() / 2.0;
  if (model_.labelShowsTimer()) {
    ActivitySymbol::paint(painter, ActivitySymbol::Shape::timer, QRectF(x, middle - 6.5, 13, 13),
                          ActivityAppearance::accent());
    x += 13 + metrics.horizontalAdvance(QStringLiteral(" "));
  }
  const QString text = QString::fromStdString(model_.labelName());
  painter.setFont(name);
  painter.setPen(mixed(colors.accentText, colors.ink, flash_));
  const double textWidth = metrics.horizontalAdvance(text);
  painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  x += textWidth + metrics.horizontalAdvance(QStringLiteral("  "));
  ActivitySymbol::paint(painter, ActivitySymbol::Shape::chevrons, QRectF(x, middle - 4.5, 9, 9),
                        colors.muted);
}

}  // namespace tallyvane
