#include "app/calendar/ResizeHandle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/calendar/CalendarLaneAccessibility.h"

namespace tallyvane {

ResizeHandle::ResizeHandle(TimerEntryEditBounds::Edge edge, QWidget& canvas, QWidget* parent)
    : QWidget(parent), edge_(edge), canvas_(&canvas) {
  setCursor(Qt::SizeVerCursor);
  setAttribute(Qt::WA_Hover);
  CalendarLaneAccessibility::install();
}

void ResizeHandle::setGripVisible(bool visible, const QColor& ink) {
  if (visible != gripVisible_ || ink != ink_) {
    gripVisible_ = visible;
    ink_ = ink;
    update();
  }
}

void ResizeHandle::adjust(double seconds) const {
  if (actions_.adjust) {
    actions_.adjust(seconds);
  }
}

void ResizeHandle::paintEvent(QPaintEvent*) {
  if (!gripVisible_) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor grip = ink_;
  grip.setAlphaF(0.5F);
  painter.setPen(Qt::NoPen);
  painter.setBrush(grip);
  const QRectF capsule(width() / 2.0 - 11, height() / 2.0 - 1, 22, 2);
  painter.drawRoundedRect(capsule, 1, 1);
}

QPointF ResizeHandle::onCanvas(const QMouseEvent& event) const {
  return QPointF(mapTo(canvas_, event.position().toPoint())) +
         (event.position() - event.position().toPoint());
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
  // After a grab was lost with the window hidden, Qt still routes the next press to the widget
  // that took the last one, wherever it lands: it goes on to the block beneath.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
    event->ignore();
    return;
  }
  pressed_ = true;
  dragging_ = false;
  pressedAt_ = onCanvas(*event);
  event->accept();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) {
    // The release went elsewhere.
    lose();
    return;
  }
  const QPointF travel = onCanvas(*event) - pressedAt_;
  if (!dragging_ && std::hypot(travel.x(), travel.y()) < dragThreshold) {
    return;
  }
  dragging_ = true;
  if (actions_.moved) {
    actions_.moved(travel.y());
  }
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    event->ignore();
    return;
  }
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    if (actions_.released) {
      actions_.released();
    }
  }
}

bool ResizeHandle::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::ParentChange:
      lose();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void ResizeHandle::lose() {
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    if (actions_.lost) {
      actions_.lost();
    }
  }
}

}  // namespace tallyvane
