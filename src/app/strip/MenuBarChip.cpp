#include "app/strip/MenuBarChip.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "app/strip/MenuBarAccessibility.h"
#include "app/strip/MenuBarDesignerStyle.h"
#include "app/strip/MenuBarGlyphs.h"
#include "app/style/FocusRing.h"

namespace tallyvane {
namespace {

constexpr int chipHorizontalInset = 4;
constexpr int chipVerticalInset = 3;
constexpr qreal chipCornerRadius = 5;
constexpr int buttonSide = 14;

const QString moveLeftName = QStringLiteral("Move Left");
const QString moveRightName = QStringLiteral("Move Right");
const QString removeName = QStringLiteral("Remove");

class RemoveButton final : public QAbstractButton {
 public:
  explicit RemoveButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(buttonSide, buttonSide);
  }

  QSize sizeHint() const override { return {buttonSide, buttonSide}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    MenuBarGlyphs::draw(painter, MenuBarGlyphs::Glyph::removeMark, QRectF(rect()), QColor());
  }
};

}  // namespace

MenuBarChip::MenuBarChip(Content content, Actions actions, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), actions_(std::move(actions)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  // Reached by Tab: the menu key opens the same menu of moves as a right click.
  setFocusPolicy(Qt::TabFocus);
  setToolTip(content_.title);
  setAccessibleName(content_.title + QStringLiteral(", ") + content_.text);

  moveLeft_ = new QAction(moveLeftName, this);
  moveLeft_->setEnabled(!content_.first);
  connect(moveLeft_, &QAction::triggered, this, [this] { actions_.move(-1); });
  moveRight_ = new QAction(moveRightName, this);
  moveRight_->setEnabled(!content_.last);
  connect(moveRight_, &QAction::triggered, this, [this] { actions_.move(+1); });
  auto* divider = new QAction(this);
  divider->setSeparator(true);
  remove_ = new QAction(removeName + QStringLiteral(" ") + content_.title, this);
  connect(remove_, &QAction::triggered, this, [this] { actions_.remove(); });
  addActions({moveLeft_, moveRight_, divider, remove_});
  setContextMenuPolicy(Qt::ActionsContextMenu);
  MenuBarAccessibility::setActions(*this, accessibleActionNames(),
                                   [this](const QString& name) { doAccessibleAction(name); });

  if (parent) {
    auto* button = new RemoveButton(parent);
    button->setToolTip(removeName + QStringLiteral(" ") + content_.title);
    button->hide();
    button->installEventFilter(this);
    MenuBarAccessibility::hide(*button);
    connect(button, &QAbstractButton::clicked, this, [this] { actions_.remove(); });
    button_ = button;
  }
}

MenuBarChip::~MenuBarChip() {
  delete button_.data();
}

QStringList MenuBarChip::accessibleActionNames() {
  return {moveLeftName, moveRightName, removeName};
}

void MenuBarChip::doAccessibleAction(const QString& name) {
  if (name == moveLeftName && !content_.first) {
    actions_.move(-1);
  } else if (name == moveRightName && !content_.last) {
    actions_.move(+1);
  } else if (name == removeName) {
    actions_.remove();
  }
}

QSize MenuBarChip::sizeHint() const {
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(content_.text))) + 2 * chipHorizontalInset,
          static_cast<int>(std::ceil(metrics.height())) + 2 * chipVerticalInset};
}

void MenuBarChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QColor ink = MenuBarDesignerStyle::primary(palette());
  if (hovering_) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), chipCornerRadius, chipCornerRadius);
    painter.fillPath(shape, MenuBarDesignerStyle::withAlpha(ink, 0.08));
  }
  painter.setPen(ink);
  painter.setFont(font());
  painter.drawText(
      rect().adjusted(chipHorizontalInset, chipVerticalInset, -chipHorizontalInset, -chipVerticalInset),
      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, content_.text);
  if (hasFocus()) {
    FocusRing::draw(painter, QRectF(rect()), chipCornerRadius);
  }
}

void MenuBarChip::enterEvent(QEnterEvent*) {
  setHovering(true);
}

void MenuBarChip::leaveEvent(QEvent*) {
  // Moving onto the remove button keeps the chip hovered.
  setHovering(button_ && pointerOver(*button_));
}

bool MenuBarChip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == button_ && event->type() == QEvent::Leave) {
    setHovering(pointerOver(*this));
  }
  return false;
}

bool MenuBarChip::pointerOver(const QWidget& widget) const {
  return widget.isVisible() && widget.rect().contains(widget.mapFromGlobal(QCursor::pos()));
}

void MenuBarChip::setHovering(bool hovering) {
  if (hovering_ == hovering) {
    return;
  }
  hovering_ = hovering;
  if (button_) {
    placeButton();
    button_->setVisible(hovering);
    if (hovering) {
      button_->raise();
    }
  }
  update();
}

void MenuBarChip::placeButton() {
  // The button's top-trailing corner sits 5 right of and 6 above the chip's.
  const QPoint corner = geometry().topRight() + QPoint(1, 0);
  button_->move(corner.x() + 5 - buttonSide, corner.y() - 6);
}

void MenuBarChip::moveEvent(QMoveEvent*) {
  if (button_) {
    placeButton();
  }
}

void MenuBarChip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressedAt_ = event->position().toPoint();
  }
  QWidget::mousePressEvent(event);
}

void MenuBarChip::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAt_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    pressedAt_.reset();
    actions_.began(MenuBarDrag{content_.item, content_.whileRunning});
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void MenuBarChip::mouseReleaseEvent(QMouseEvent* event) {
  pressedAt_.reset();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tallyvane
