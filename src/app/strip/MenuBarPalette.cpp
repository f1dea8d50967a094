#include "app/strip/MenuBarPalette.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

#include "app/strip/MenuBarAccessibility.h"
#include "app/strip/MenuBarDesign.h"
#include "app/strip/MenuBarDesignerStyle.h"
#include "app/strip/MenuBarGlyphLabel.h"
#include "app/strip/MenuBarItemLabel.h"
#include "app/style/FlowLayout.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {
namespace {

constexpr qreal paletteCornerRadius = 8;
constexpr int paletteItemSpacing = 6;
const QString paletteDragFormat = QStringLiteral("text/plain");

}  // namespace

MenuBarPalette::MenuBarPalette(MenuBarDragging& dragging, Edits edits, QWidget* parent)
    : QWidget(parent), dragging_(dragging), edits_(std::move(edits)) {
  setAcceptDrops(true);
  setAccessibleName(QString::fromUtf8(LinuxWords::sentence("Items for the menu bar")));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(inset, inset, inset, inset);
  content_ = new QWidget(this);
  QSizePolicy contentPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  contentPolicy.setHeightForWidth(true);
  content_->setSizePolicy(contentPolicy);
  new FlowLayout(paletteItemSpacing, paletteItemSpacing, content_);
  outer->addWidget(content_);
  fade_ = new QGraphicsOpacityEffect(content_);
  fade_->setOpacity(1);
  content_->setGraphicsEffect(fade_);

  release_ = new MenuBarGlyphLabel(MenuBarGlyphs::Glyph::trash, this);
  release_->setFont(MenuBarDesignerStyle::calloutMedium(font()));
  release_->setText(QStringLiteral("Release to Remove"));
  release_->hide();
  rebuild();
}

QString MenuBarPalette::showWhileRunningName() {
  return QStringLiteral("Show While a Timer Runs");
}

QString MenuBarPalette::showWhenIdleName() {
  return QStringLiteral("Show When No Timer Runs");
}

void MenuBarPalette::setProfit(bool profit) {
  if (profit != profit_) {
    profit_ = profit;
    rebuild();
  }
}

void MenuBarPalette::rebuild() {
  QLayout* flow = content_->layout();
  while (QLayoutItem* old = flow->takeAt(0)) {
    if (QWidget* widget = old->widget()) {
      widget->removeEventFilter(this);
      widget->hide();
      widget->deleteLater();
    }
    delete old;
  }
  labels_.clear();
  for (MenuBarItem item : MenuBarItems::allCases) {
    auto* label = new MenuBarItemLabel(item, QString::fromUtf8(MenuBarItems::title(item, profit_)), content_);
    auto* whileRunning = new QAction(showWhileRunningName(), label);
    connect(whileRunning, &QAction::triggered, this, [this, item] { edits_.add(item, true); });
    auto* whenIdle = new QAction(showWhenIdleName(), label);
    whenIdle->setEnabled(!MenuBarItems::needsTimer(item));
    connect(whenIdle, &QAction::triggered, this, [this, item] { edits_.add(item, false); });
    label->addActions({whileRunning, whenIdle});
    label->setContextMenuPolicy(Qt::ActionsContextMenu);
    MenuBarAccessibility::setActions(*label, {showWhileRunningName(), showWhenIdleName()},
                                     [this, item](const QString& name) { doAccessibleAction(item, name); });
    label->installEventFilter(this);
    flow->addWidget(label);
    labels_.push_back(label);
  }
}

void MenuBarPalette::doAccessibleAction(MenuBarItem item, const QString& name) {
  if (name == showWhileRunningName()) {
    edits_.add(item, true);
  } else if (name == showWhenIdleName() && !MenuBarItems::needsTimer(item)) {
    edits_.add(item, false);
  }
}

bool MenuBarPalette::eventFilter(QObject* watched, QEvent* event) {
  auto* label = dynamic_cast<MenuBarItemLabel*>(watched);
  if (!label) {
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) {
      pressedAt_ = press->globalPosition().toPoint();
    }
  } else if (event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    if (pressedAt_ && (move->buttons() & Qt::LeftButton) &&
        (move->globalPosition().toPoint() - *pressedAt_).manhattanLength() >=
            QApplication::startDragDistance()) {
      pressedAt_.reset();
      edits_.began(MenuBarDrag{label->item(), std::nullopt});
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    pressedAt_.reset();
  }
  return false;
}

void MenuBarPalette::setRemoving(bool removing) {
  if (removing_ == removing) {
    return;
  }
  removing_ = removing;
  fade_->setOpacity(removing ? 0.15 : 1);
  release_->setInk(MenuBarDesignerStyle::secondary(palette()));
  release_->setVisible(removing);
  if (removing) {
    release_->move((width() - release_->width()) / 2, (height() - release_->height()) / 2);
    release_->raise();
  }
  update();
}

void MenuBarPalette::resizeEvent(QResizeEvent*) {
  release_->move((width() - release_->width()) / 2, (height() - release_->height()) / 2);
}

void MenuBarPalette::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor primary = MenuBarDesignerStyle::primary(palette());
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), paletteCornerRadius,
                       paletteCornerRadius);
  painter.fillPath(shape, MenuBarDesignerStyle::withAlpha(primary, removing_ ? 0.08 : 0.03));
  if (removing_) {
    QPen dashed(MenuBarDesignerStyle::withAlpha(primary, 0.3), 1);
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.drawPath(shape);
  }
}

void MenuBarPalette::dragEnterEvent(QDragEnterEvent* event) {
  if (!MenuBarDesign::paletteValidates(dragging_.current, event->mimeData()->hasFormat(paletteDragFormat))) {
    event->ignore();
    return;
  }
  setRemoving(true);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void MenuBarPalette::dragMoveEvent(QDragMoveEvent* event) {
  if (!MenuBarDesign::paletteValidates(dragging_.current, event->mimeData()->hasFormat(paletteDragFormat))) {
    setRemoving(false);
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void MenuBarPalette::dragLeaveEvent(QDragLeaveEvent*) {
  setRemoving(false);
}

void MenuBarPalette::hideEvent(QHideEvent* event) {
  setRemoving(false);
  QWidget::hideEvent(event);
}

void MenuBarPalette::dropEvent(QDropEvent* event) {
  setRemoving(false);
  const std::optional<MenuBarDrag> drag = std::exchange(dragging_.current, std::nullopt);
  if (!drag || !drag->whileRunning) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  edits_.remove(*drag);
}

}  // namespace tallyvane
