#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <memory>
#include <vector>

#include "CalendarFixtures.h"
#include "app/autotrack/ApplicationIconCache.h"
#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/CalendarController.h"
#include "app/calendar/TimelineGeometry.h"
#include "app/runtime/ManualExecutor.h"
#include "app/style/AppearancePreference.h"
#include "support/app/FakeCalendarSource.h"

namespace tallyvane::testing {

// A calendar widget over the fake source on a manual executor, at 15:00 on Tuesday 17 March 2026
// in Berlin, 900 by 700 pixels.
class CalendarViewFixture : public ::testing::Test {
 protected:
  static rt::TimePoint at(Date instant) {
    return std::chrono::seconds(static_cast<std::int64_t>(instant.unixSeconds()));
  }

  const Date now = local(berlin(), 2026, 3, 17, 15, 0);
  rt::ManualExecutor executor{at(now)};
  FakeCalendarSource source;
  FixedAppearancePreference preference;
  std::unique_ptr<CalendarController> controller =
      std::make_unique<CalendarController>(source, CalendarText(berlin(), "en_US"), executor);
  ApplicationIconCache icons{ApplicationIconLocator({}, {})};
  std::unique_ptr<ActivityCalendarView> view;

  void open(QSize size = QSize(900, 700)) {
    view = std::make_unique<ActivityCalendarView>(
        *controller, preference,
        [this](const std::optional<std::string>& identity) { return icons.icon(identity); });
    view->resize(size);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    QApplication::setActiveWindow(view.get());
    executor.runUntilIdle();
  }

  // The view opens in the afternoon; only the sessions in and near the view have cards.
  void scrollToMorning() {
    view->scrollArea().verticalScrollBar()->setValue(
        pixel(TimelineGeometry::inset + 7.5 * controller->state().pointsPerHour));
  }

  void setSessions(const std::vector<SessionSpec>& sessions) {
    const DayData data = dayData(sessions);
    source.setData(data.observations, data.episodes);
    executor.runUntilIdle();
  }

  // A busy Tuesday: finished sessions, one still summarising, applications of several kinds.
  std::vector<SessionSpec> busyDay() const {
    return {
        {1, local(berlin(), 2026, 3, 17, 8, 5), 1500, "Reviewed the quarterly roadmap", "planning", "Notes",
         "org.example.Notes"},
        {2, local(berlin(), 2026, 3, 17, 9, 0), 3000, "Fixed flaky sync tests in the client", "development",
         "Editor", "org.example.Editor"},
        {3, local(berlin(), 2026, 3, 17, 10, 5), 900, "Standup and planning", "meetings", "Meet"},
        {4, local(berlin(), 2026, 3, 17, 12, 40), 1200, "Answered support mail", "communication", "Mail"},
        {5, local(berlin(), 2026, 3, 17, 13, 30), 600, "Lunch break reading", "unknown", "Browser"},
        {6, local(berlin(), 2026, 3, 17, 14, 5), 1800, "", "design", "Sketch"},
    };
  }

  static QPalette darkPalette() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(0x18, 0x18, 0x16));
    palette.setColor(QPalette::WindowText, QColor(0xF4, 0xF3, 0xEF));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x20));
    palette.setColor(QPalette::Text, QColor(0xF4, 0xF3, 0xEF));
    palette.setColor(QPalette::Button, QColor(0x30, 0x30, 0x2A));
    palette.setColor(QPalette::ButtonText, QColor(0xF4, 0xF3, 0xEF));
    palette.setColor(QPalette::PlaceholderText, QColor(0xB3, 0xB1, 0xA7));
    return palette;
  }
};

}  // namespace tallyvane::testing
