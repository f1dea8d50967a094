#include "app/calendar/CalendarSummaryBar.h"

#include <QBoxLayout>
#include <QEvent>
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
  row_->installEventFilter(this);
  refresh();
}

bool CalendarSummaryBar::eventFilter(QObject* watched, QEvent* event) {
  // A chip added to a shown row shows a turn later, and only then counts in the row's size: the
  // row is laid out again then, and its height follows.
  if (watched == row_ && event->type() == QEvent::LayoutRequest) {
    fitRow();
  }
  return QWidget::eventFilter(watched, event);
}

void CalendarSummaryBar::fitRow() {
  // One row high: a scroll area would otherwise ask for room it never uses.
  scroll_->setFixedHeight(std::max(row_->sizeHint().height(), timers_->sizeHint().height()));
}

void CalendarSummaryBar::refresh() {
  const CalendarText& text = model_.text();
  const CalendarLaneState& lane = model_.lane();
  const auto duration = [&text](double seconds) { return text.duration(seconds); };
  const ActivityDay& day = model_.day();
  Shown shown{preference_.appearance(palette()),
              lane.timerSummary(model_.dayInterval(), model_.now(), duration),
              lane.timerLane == TimerLaneState::unavailable,
              day.blocks().empty() ? std::nullopt : std::optional<std::string>(duration(day.tracked())),
              {}};
  for (const ActivityDay::Total& total : day.totals()) {
    shown.chips.emplace_back(total.category, duration(total.seconds));
  }
  // Setting the same texts and colours again would still lay the row out and repaint it.
  if (shown == shown_) {
    return;
  }
  const ActivityAppearance& appearance = shown.appearance;
  timers_->setContents(
      "Timers", shown.timers,
      shown.unavailable ? std::optional<std::string>(CalendarLaneText::unavailableHelp) : std::nullopt,
      appearance);
  autoTrack_->setContents("Auto Track", shown.tracked, std::nullopt, appearance);
  if (!shown_ || shown_->chips != shown.chips) {
    for (CategoryPill* chip : chips_) {
      delete chip;
    }
    chips_.clear();
    auto* row = static_cast<QHBoxLayout*>(row_->layout());
    // After the header and its inset, before the closing stretch.
    int at = 2;
    for (const auto& [category, time] : shown.chips) {
      auto* chip = new CategoryPill(CategoryPill::Kind::chip, category, time, row_);
      row->insertWidget(at++, chip, 0, Qt::AlignVCenter);
      chips_.push_back(chip);
    }
  }
  for (CategoryPill* chip : chips_) {
    chip->setAppearance(appearance);
  }
  fitRow();
  shown_ = std::move(shown);
  update();
}

void CalendarSummaryBar::paintEvent(QPaintEvent*) {
  const ActivityAppearance appearance = preference_.appearance(palette());
  QPainter painter(this);
  painter.fillRect(rect(), appearance.background);
  painter.fillRect(QRect(0, height() - 1, width(), 1), appearance.line);
}

}  // namespace tallyvane
