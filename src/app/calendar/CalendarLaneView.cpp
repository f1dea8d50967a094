#include "app/calendar/CalendarLaneView.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace tallyvane {
namespace {

// A canvas coordinate: rounded, finite and well inside what a widget can take.
int canvasPixel(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  return static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6)));
}

// What of the calendar's state the blocks show.
auto shownOf(const CalendarLaneState& state) {
  return std::tie(state.timers, state.timerPreview, state.selectedTimerID, state.hoveredTimerID,
                  state.mutationInProgress);
}

}  // namespace

CalendarLaneView::CalendarLaneView(QWidget& canvas, CalendarModel& model, CalendarLaneFormats formats,
                                   QObject* parent)
    : QObject(parent), canvas_(&canvas), model_(&model), formats_(std::move(formats)) {
  connect(&model, &CalendarModel::stateChanged, this, [this] {
    if (!placed_ || shownOf(*placed_) != shownOf(model_->lane())) {
      refresh();
    }
  });
  connect(&model, &CalendarModel::minuteChanged, this, &CalendarLaneView::refresh);
}

CalendarLaneView::~CalendarLaneView() {
  for (auto& [id, block] : blocks_) {
    delete block.data();
  }
}

// The canvas lays itself out again at every change of its width too (a pane sliding beside it
// does so at every frame), and the lane does not depend on the width: only a new value places the
// blocks again.
void CalendarLaneView::setDay(const DateInterval& day) {
  if (day != day_) {
    day_ = day;
    refresh();
  }
}

void CalendarLaneView::setPointsPerHour(double pointsPerHour) {
  if (pointsPerHour != pointsPerHour_) {
    pointsPerHour_ = pointsPerHour;
    refresh();
  }
}

void CalendarLaneView::setOrigin(QPoint origin) {
  if (origin != origin_) {
    origin_ = origin;
    refresh();
  }
}

void CalendarLaneView::setAppearance(const ActivityAppearance& appearance) {
  if (appearance != appearance_) {
    appearance_ = appearance;
    refresh();
  }
}

TimerBlock* CalendarLaneView::block(const std::string& id) const {
  const auto found = blocks_.find(id);
  return found == blocks_.end() ? nullptr : found->second.data();
}

const TimerEntry* CalendarLaneView::stored(const std::string& id) const {
  const std::vector<TimerEntry>& timers = model_->lane().timers;
  const auto found =
      std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& e) { return e.id == id; });
  return found == timers.end() ? nullptr : &*found;
}

TimerBlock& CalendarLaneView::blockFor(const std::string& id) {
  if (TimerBlock* existing = block(id)) {
    return *existing;
  }
  auto* made = new TimerBlock(*canvas_, backdrops_, canvas_);
  blocks_[id] = made;
  // A new block lies on top of the others: the next refresh stacks them all again.
  stacked_.clear();
  connect(made, &QAbstractButton::clicked, this, [this, id] {
    if (const TimerEntry* entry = stored(id)) {
      const TimerEntry clicked = *entry;
      model_->clickTimer(clicked);
    }
  });
  connect(made, &TimerBlock::hoverChanged, this,
          [this, id](bool hovered) { model_->hoverTimer(id, hovered); });
  for (const auto edge : {TimerEntryEditBounds::Edge::start, TimerEntryEditBounds::Edge::end}) {
    made->handle(edge).setActions({
        [this, id, edge](double translation) {
          if (const TimerEntry* entry = stored(id)) {
            model_->dragMoved(*entry, edge, day_, pointsPerHour_, translation);
          }
        },
        [this] { model_->dragReleased(day_); },
        [this] { model_->dragLost(); },
        [this, id, edge](double seconds) {
          if (const TimerEntry* entry = stored(id)) {
            model_->adjust(*entry, edge, day_, seconds);
          }
        },
    });
  }
  return *made;
}

void CalendarLaneView::refresh() {
  const CalendarLaneState& state = model_->lane();
  placed_ = state;
  const Date now = model_->now();
  std::set<std::string> loaded;
  std::vector<std::string> order;
  for (const TimerEntry& entry : state.timers) {
    loaded.insert(entry.id);
    const TimerEntry& shown =
        state.timerPreview && state.timerPreview->id == entry.id ? *state.timerPreview : entry;
    const std::optional<TimerBlockLayout> layout =
        TimerBlockLayout::place(shown, entry, day_, now, pointsPerHour_);
    if (!layout) {
      if (TimerBlock* hidden = block(entry.id)) {
        hidden->hide();
      }
      continue;
    }
    TimerBlock& tile = blockFor(entry.id);
    const int top = canvasPixel(origin_.y() + layout->y);
    const int bottom = std::max(canvasPixel(origin_.y() + layout->y + layout->height), top + 1);
    tile.setGeometry(origin_.x(), top, static_cast<int>(TimerBlockLayout::laneWidth), bottom - top);
    const Date end = shown.end(now);
    tile.setLook({shown, *layout, state.selectedTimerID == entry.id, state.hoveredTimerID == entry.id,
                  state.mutationInProgress, formats_.duration(end - shown.startedAt),
                  formats_.timeRange(shown.startedAt, end)},
                 appearance_);
    tile.show();
    order.push_back(entry.id);
  }
  // Later entries lie above earlier ones. Stacking again repaints every block, so it is done only
  // when the shown blocks or their order changed.
  if (order != stacked_) {
    for (const std::string& id : order) {
      if (TimerBlock* tile = block(id)) {
        tile->raise();
      }
    }
    stacked_ = std::move(order);
  }
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    if (loaded.count(it->first) == 0 || !it->second) {
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tallyvane
