#pragma once

#include <QAbstractButton>

#include <string>

#include "app/calendar/ResizeHandle.h"
#include "app/calendar/TileBackdrops.h"
#include "app/calendar/TimerBlockLayout.h"
#include "app/style/ActivityAppearance.h"
#include "timers/TimerEntry.h"

namespace tallyvane {

// One time entry in the timer lane: a tinted tile with the entry's colour along its leading
// edge, the project name and the duration row as its height allows, and a grip on each edge that
// may move. A plain button: a click, or Space or Return while it shows the focus, selects or
// deselects the entry.
class TimerBlock : public QAbstractButton {
  Q_OBJECT

 public:
  struct Look {
    TimerEntry shown;  // the entry as drawn: a drag's preview or the stored entry
    TimerBlockLayout layout;
    bool selected = false;
    bool hovered = false;
    bool busy = false;      // a save or deletion runs: the grips take no hits
    std::string duration;   // of the whole entry
    std::string timeRange;  // of the whole entry

    bool operator==(const Look&) const = default;
  };

  // `backdrops` is shared by the lane's blocks.
  TimerBlock(QWidget& canvas, TileBackdrops& backdrops, QWidget* parent);

  void setLook(Look look, const ActivityAppearance& appearance);
  const Look& look() const { return look_; }
  bool isSelected() const { return look_.selected; }
  ResizeHandle& handle(TimerEntryEditBounds::Edge edge) const;

 Q_SIGNALS:
  void hoverChanged(bool hovered);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeHandles();

  TileBackdrops& backdrops_;
  Look look_;
  bool looked_ = false;
  ActivityAppearance appearance_{ActivityAppearance::ColorScheme::light};
  ResizeHandle* start_;
  ResizeHandle* end_;
};

}  // namespace tallyvane
