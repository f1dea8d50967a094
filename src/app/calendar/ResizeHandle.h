#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

#include "timers/TimerEntryEditBounds.h"

namespace tallyvane {

// The grip on one edge of a time entry's block. A press that travels 3 pixels starts a drag; its
// travel is measured on the canvas (the block itself moves while its edge is dragged). A drag
// whose grab is taken away without a release (the window hidden or deactivated, the buttons
// found up) ends as lost, and the moves that still arrive are ignored until the next press.
class ResizeHandle : public QWidget {
  Q_OBJECT

 public:
  static constexpr double dragThreshold = 3;

  struct Actions {
    std::function<void(double translation)> moved;
    std::function<void()> released;
    std::function<void()> lost;
    // The accessible increase (+60) and decrease (-60).
    std::function<void(double seconds)> adjust;
  };

  ResizeHandle(TimerEntryEditBounds::Edge edge, QWidget& canvas, QWidget* parent);

  TimerEntryEditBounds::Edge edge() const { return edge_; }
  void setActions(Actions actions) { actions_ = std::move(actions); }
  // The grip shows while its entry is hovered or selected.
  void setGripVisible(bool visible, const QColor& ink);
  void adjust(double seconds) const;
  bool dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPointF onCanvas(const QMouseEvent& event) const;
  void lose();

  TimerEntryEditBounds::Edge edge_;
  QWidget* canvas_;
  Actions actions_;
  bool gripVisible_ = false;
  QColor ink_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPointF pressedAt_;
};

}  // namespace tallyvane
