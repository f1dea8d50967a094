#include "app/strip/MenuBarDesigner.h"

#include <QCoreApplication>
#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "app/strip/MenuBarAccessibility.h"
#include "app/strip/MenuBarDesign.h"
#include "app/strip/MenuBarDesignerStyle.h"
#include "app/strip/MenuBarImage.h"
#include "app/strip/MenuBarItemLabel.h"
#include "app/strip/MenuBarPalette.h"
#include "app/strip/MenuBarStrip.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {
namespace {

constexpr int previewInset = 8;
constexpr int previewHeight = 26;

// The strip as the tray would draw it now.
class Preview final : public QWidget {
 public:
  Preview(bool running, QWidget* parent) : QWidget(parent), running_(running) {
    setToolTip(QString::fromUtf8(LinuxWords::sentence("Menu bar preview")));
    setFixedHeight(previewHeight);
    MenuBarAccessibility::hide(*this);
  }

  void setSegments(const std::vector<std::string>& segments) {
    image_ = MenuBarImage::make(segments, running_, false);
    setFixedWidth(image_->size().width() + 2 * previewInset);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = MenuBarDesignerStyle::primary(palette());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(shape, MenuBarDesignerStyle::withAlpha(primary, 0.04));
    if (image_) {
      painter.drawImage(QPoint(previewInset, (height() - image_->size().height()) / 2),
                        image_->image(devicePixelRatioF(), primary));
    }
  }

 private:
  bool running_;
  std::optional<MenuBarImage> image_;
};

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  return label;
}

}  // namespace

MenuBarDesigner::MenuBarDesigner(MenuBarLayoutBinding& timers, QWidget* parent)
    : QWidget(parent),
      timers_(timers),
      runDrag_([](QDrag& drag) { return drag.exec(Qt::CopyAction | Qt::MoveAction); }) {
  MenuBarAccessibility::install();
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 4, 0, 4);
  stack->setSpacing(12);
  stack->addWidget(section(true));
  stack->addWidget(section(false));

  auto* items = new QWidget(this);
  auto* itemsStack = new QVBoxLayout(items);
  itemsStack->setContentsMargins(0, 0, 0, 0);
  itemsStack->setSpacing(8);
  hint_ = plainLabel(QString::fromUtf8(LinuxWords::sentence(
                         "Drag items into the menu bar. Drag them back here to remove them.")),
                     MenuBarDesignerStyle::callout(font()), items);
  hint_->setWordWrap(true);
  itemsStack->addWidget(hint_);
  palette_ = new MenuBarPalette(
      dragging_,
      MenuBarPalette::Edits{
          [this](MenuBarItem item, bool whileRunning) {
            assign(MenuBarDesign::added(timers_.layout(), item, whileRunning));
          },
          [this](const MenuBarDrag& drag) { assign(MenuBarDesign::paletteRemoved(timers_.layout(), drag)); },
          [this](const MenuBarDrag& drag) { begin(drag); },
      },
      items);
  itemsStack->addWidget(palette_);
  stack->addWidget(items);
  stack->addStretch();

  connect(&timers_, &MenuBarLayoutBinding::changed, this, &MenuBarDesigner::refresh);
  refresh();
}

QWidget* MenuBarDesigner::section(bool whileRunning) {
  auto* section = new QWidget(this);
  auto* stack = new QVBoxLayout(section);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(
      plainLabel(whileRunning ? QStringLiteral("While a timer runs") : QStringLiteral("When no timer runs"),
                 MenuBarDesignerStyle::calloutMedium(font()), section));
  header->addStretch();
  auto* preview = new Preview(whileRunning, section);
  header->addWidget(preview);
  stack->addLayout(header);
  auto* strip =
      new MenuBarStrip(whileRunning, dragging_,
                       MenuBarStrip::Edits{
                           [this, whileRunning](const MenuBarDrag& drag, int at) {
                             assign(MenuBarDesign::placed(timers_.layout(), drag, at, whileRunning));
                           },
                           [this, whileRunning](MenuBarItem item, int offset) {
                             assign(MenuBarDesign::moved(timers_.layout(), item, offset, whileRunning));
                           },
                           [this, whileRunning](MenuBarItem item) {
                             assign(MenuBarDesign::removed(timers_.layout(), item, whileRunning));
                           },
                           [this](const MenuBarDrag& drag) { begin(drag); },
                       },
                       section);
  stack->addWidget(strip);
  (whileRunning ? running_ : idle_) = strip;
  (whileRunning ? runningPreview_ : idlePreview_) = preview;
  return section;
}

void MenuBarDesigner::setDragRunner(DragRunner runner) {
  runDrag_ = std::move(runner);
}

std::string MenuBarDesigner::locale() const {
  return QLocale().name().toStdString();
}

QString MenuBarDesigner::text(MenuBarItem item, bool whileRunning) const {
  return QString::fromStdString(MenuBarDesign::chipText(item, timers_.values(), whileRunning, locale()));
}

void MenuBarDesigner::refresh() {
  const MenuBarLayout layout = timers_.layout();
  const MenuBarValues values = timers_.values();
  const std::string here = locale();
  for (const bool whileRunning : {true, false}) {
    std::vector<QString> texts;
    for (MenuBarItem item : layout.items(whileRunning)) {
      texts.push_back(QString::fromStdString(MenuBarDesign::chipText(item, values, whileRunning, here)));
    }
    strip(whileRunning).setContent(layout, values.profit, texts);
    static_cast<Preview*>(whileRunning ? runningPreview_ : idlePreview_)
        ->setSegments(MenuBarDesign::preview(layout, values, whileRunning, here).segments);
  }
  palette_->setProfit(values.profit);
  QPalette hintPalette = hint_->palette();
  hintPalette.setColor(QPalette::WindowText, MenuBarDesignerStyle::secondary(palette()));
  hint_->setPalette(hintPalette);
}

void MenuBarDesigner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    refresh();
  }
  QWidget::changeEvent(event);
}

void MenuBarDesigner::hideEvent(QHideEvent* event) {
  // A drag does not outlive the designer's showing (the sheet closed, the panel section went): a
  // queued start never runs, a running drag is cancelled, and the next showing starts clean.
  if (dragRunning_) {
    QDrag::cancel();
  } else if (dragStarting_) {
    releasedEarly_ = true;
  }
  dragging_.current.reset();
  QWidget::hideEvent(event);
}

void MenuBarDesigner::assign(const MenuBarLayout& layout) {
  timers_.setLayout(layout);
}

void MenuBarDesigner::begin(const MenuBarDrag& drag) {
  dragging_.current = drag;
  if (dragStarting_) {
    return;
  }
  dragStarting_ = true;
  releasedEarly_ = false;
  // The drag runs from here rather than inside the mouse event that began it: an edit made during
  // the drag replaces the chip that began it. A release before then ends it unstarted.
  QCoreApplication::instance()->installEventFilter(this);
  QTimer::singleShot(0, this, [this, drag] { run(drag); });
}

bool MenuBarDesigner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    releasedEarly_ = true;
  }
  return QWidget::eventFilter(watched, event);
}

void MenuBarDesigner::run(const MenuBarDrag& drag) {
  QCoreApplication::instance()->removeEventFilter(this);
  if (releasedEarly_) {
    dragging_.current.reset();
    dragStarting_ = false;
    return;
  }
  const bool profit = timers_.values().profit;
  const QString title = QString::fromUtf8(MenuBarItems::title(drag.item, profit));
  auto* session = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setText(title);
  session->setMimeData(mime);
  const QPixmap picture = MenuBarItemLabel::picture(drag.item, title, *this);
  session->setPixmap(picture);
  session->setHotSpot(QPoint(picture.width(), picture.height()) / (2 * picture.devicePixelRatio()));
  dragging_.current = drag;
  // However the drag ends (dropped on a target, released elsewhere, cancelled), it no longer runs:
  // a later drag from another program must not find this one's item.
  dragRunning_ = true;
  const auto ended = qScopeGuard([this, session] {
    dragRunning_ = false;
    dragging_.current.reset();
    dragStarting_ = false;
    session->deleteLater();
  });
  runDrag_(*session);
}

}  // namespace tallyvane
