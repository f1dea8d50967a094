#include "app/calendar/CalendarSummaryBar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <optional>
#include <string>

#include "app/calendar/CalendarLaneHeader.h"
#include "app/calendar/CalendarLaneText.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/CategoryPill.h"
#include "app/style/AppearancePreference.h"

namespace tallyvane {

CalendarSummaryBar::CalendarSummaryBar(CalendarModel& model, const AppearancePreference& preference,
                                       QWidget* parent)
    : QWidget(parent),
      model_(model),
      preference_(preference),
      timers_(new CalendarLaneHeader(this)),
      scroll_(new QScrollArea(this)),
      row_(new QWidget),
      autoTrack_(new CalendarLaneHeader(row_)) {
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(static_cast<int>(CalendarState::gutter), 9, 0, 9);
  bar->setSpacing(static_cast<int>(CalendarState::laneGap));
  timers_->setFixedWidth(static_cast<int>(CalendarState::timerLaneWidth));
  bar->addWidget(timers_, 0, Qt::AlignVCenter);
  bar->addWidget(scroll_, 1);

  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(row_);
  scroll_->viewport()->setAutoFillBackground(false);
  row_->setAutoFillBackground(false);
  auto* chips = new QHBoxLayout(row_);
  chips->setContentsMargins(0, 0, 16, 0);
  chips->setSpacing(6);
  chips->addWidget(autoTrack_);
  chips->addSpacing(6);
  chips->addStretch(1);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  refresh();
}

void CalendarSummaryBar::refresh() {
  const ActivityAppearance appearance = preference_.appearance(palette());
  const CalendarText& text = model_.text();
  const CalendarLaneState& lane = model_.lane();
  const auto duration = [&text](double seconds) { return text.duration(seconds); };
  const bool unavailable = lane.timerLane == TimerLaneState::unavailable;
  timers_->setContents(
      "Timers", lane.timerSummary(model_.dayInterval(), model_.now(), duration),
      unavailable ? std::optional<std::string>(CalendarLaneText::unavailableHelp) : std::nullopt, appearance);

  const ActivityDay& day = model_.day();
  autoTrack_->setContents(
      "Auto Track", day.blocks().empty() ? std::nullopt : std::optional<std::string>(duration(day.tracked())),
      std::nullopt, appearance);
  auto* row = static_cast<QHBoxLayout*>(row_->layout());
  bool same = chips_.size() == day.totals().size();
  for (std::size_t index = 0; same && index < chips_.size(); ++index) {
    same = chips_[index]->category() == day.totals()[index].category &&
           chips_[index]->duration()->text().toStdString() == duration(day.totals()[index].seconds);
  }
  if (!same) {
    for (CategoryPill* chip : chips_) {
      delete chip;
    }
    chips_.clear();
    // After the header and its inset, before the closing stretch.
    int at = 2;
    for (const ActivityDay::Total& total : day.totals()) {
      auto* chip = new CategoryPill(CategoryPill::Kind::chip, total.category, duration(total.seconds), row_);
      row->insertWidget(at++, chip, 0, Qt::AlignVCenter);
      chips_.push_back(chip);
    }
  }
  for (CategoryPill* chip : chips_) {
    chip->setAppearance(appearance);
  }
  // One row high: a scroll area would otherwise ask for room it never uses.
  scroll_->setFixedHeight(std::max(row_->sizeHint().height(), timers_->sizeHint().height()));
  update();
}

void CalendarSummaryBar::paintEvent(QPaintEvent*) {
  const ActivityAppearance appearance = preference_.appearance(palette());
  QPainter painter(this);
  painter.fillRect(rect(), appearance.background);
  painter.fillRect(QRect(0, height() - 1, width(), 1), appearance.line);
}

}  // namespace tallyvane
