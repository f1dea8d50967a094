#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "LaneFixture.h"
#include "activity/TallyvaneAPIError.h"
#include "app/calendar/CalendarController.h"
#include "app/calendar/CalendarLaneHeader.h"
#include "app/calendar/CalendarLaneText.h"
#include "app/calendar/CalendarLaneView.h"
#include "app/calendar/TimeEntryInspector.h"

namespace tallyvane {
namespace {

using namespace testing;
using Edge = TimerEntryEditBounds::Edge;

// A strip of the timeline from 07:30 to 11:30 at the default scale: hour lines, the lane with its
// header, and beside it the time-entry inspector when one is given.
class LaneSheet : public QWidget {
 public:
  explicit LaneSheet(const ActivityAppearance& appearance) : appearance_(appearance) {
    setAutoFillBackground(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), appearance_.surface);
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    for (int hour = 8; hour <= 11; ++hour) {
      const int y = top + (hour - 7) * 320 - 160;
      painter.setPen(appearance_.line);
      painter.drawLine(62, y, width(), y);
      painter.setPen(appearance_.muted);
      painter.drawText(QRect(0, y - 6, 54, 12), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("%1 AM").arg(hour));
    }
    QColor divider = appearance_.line;
    divider.setAlphaF(0.6F);
    painter.fillRect(QRect(213, top, 1, height() - top), divider);
  }

 public:
  static constexpr int top = 40;

 private:
  ActivityAppearance appearance_;
};

TEST(CalendarLaneSheets, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the lane and the inspector";
  }
  const TimerEntry design = [] {
    TimerEntry entry = completed("A", at(7.9), at(8.75));
    entry.projectName = "Homepage redesign";
    entry.clientName = "Northwind Traders";
    entry.color = "#3B82F6";
    entry.note = "Header and hero section";
    return entry;
  }();
  const TimerEntry call = [] {
    TimerEntry entry = completed("B", at(8.8), at(8.9));
    entry.projectName = "Client call";
    entry.color = "#10B981";
    return entry;
  }();
  const TimerEntry shortOne = [] {
    TimerEntry entry = completed("C", at(9), at(9.03));
    entry.projectName = "Invoices";
    entry.color = "#F59E0B";
    return entry;
  }();
  const TimerEntry runs = [] {
    TimerEntry entry = running("R", at(9.25));
    entry.projectName = "Support inbox";
    entry.clientName = "Contoso";
    entry.color = "#EC4899";
    return entry;
  }();
  // Texts as an English locale writes them.
  const auto clock = [](Date date) {
    const auto minutes = static_cast<long long>(std::floor(date.unixSeconds() / 60));
    const long long hour = (minutes / 60) % 24;
    return std::to_string(hour % 12 == 0 ? 12 : hour % 12) + ":" + (minutes % 60 < 10 ? "0" : "") +
           std::to_string(minutes % 60) + (hour < 12 ? "\u202FAM" : "\u202FPM");
  };
  const auto hoursAndMinutes = [](double seconds) {
    const auto minutes = static_cast<long long>(seconds / 60);
    std::string text = minutes >= 60 ? std::to_string(minutes / 60) + " hr" : "";
    if (minutes % 60 != 0 || minutes < 60) {
      text += (text.empty() ? "" : ", ") + std::to_string(minutes % 60) + " min";
    }
    return text;
  };
  const CalendarLaneFormats formats{
      hoursAndMinutes, [clock](Date start, Date end) { return clock(start) + " \u2013 " + clock(end); },
      [clock](Date date) { return "Jan 5, 2026, " + clock(date); }, clock, hoursAndMinutes};
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  const struct {
    const char* name;
    ActivityAppearance::ColorScheme scheme;
    bool drag;
    std::optional<std::string> inspector;  // "edit", "read-only", "error"
  } sheets[] = {
      {"calendar-lane-light", ActivityAppearance::ColorScheme::light, false, {}},
      {"calendar-lane-dark", ActivityAppearance::ColorScheme::dark, false, {}},
      {"calendar-lane-drag", ActivityAppearance::ColorScheme::light, true, {}},
      {"calendar-entry-inspector", ActivityAppearance::ColorScheme::light, false, "edit"},
      {"calendar-entry-inspector-dark", ActivityAppearance::ColorScheme::dark, false, "edit"},
      {"calendar-entry-inspector-read-only", ActivityAppearance::ColorScheme::light, false, "read-only"},
      {"calendar-entry-inspector-error", ActivityAppearance::ColorScheme::light, false, "error"},
  };
  for (const auto& sheet : sheets) {
    const ActivityAppearance appearance(sheet.scheme);
    LaneFixture fixture;
    fixture.executor.setWallTime(std::chrono::seconds(static_cast<std::int64_t>(at(10).unixSeconds())));
    QWidget window;
    // The desktop's palette of that scheme, which the pickers and plain buttons take.
    QPalette palette = window.palette();
    for (const auto role : {QPalette::Window, QPalette::Button}) {
      palette.setColor(role, appearance.softSurface);
    }
    palette.setColor(QPalette::Base, appearance.surface);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(role, appearance.ink);
    }
    window.setPalette(palette);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* canvas = new LaneSheet(appearance);
    canvas->setFixedSize(360, 1040);
    row->addWidget(canvas);
    auto* header = new CalendarLaneHeader(canvas);
    header->move(72, 12);
    // A calendar over the fixture's held source, showing that Monday.
    CalendarController calendar(fixture.service, CalendarText(Calendar::utc(), "en_US"), fixture.executor);
    const auto update = [&calendar](const std::function<void(CalendarLaneState&)>& change) {
      calendar.change([&change](CalendarState& state) { change(state.lane); });
    };
    CalendarLaneView view(*canvas, calendar, formats);
    view.setAppearance(appearance);
    view.setDay(dayOf(0));
    view.setOrigin({72, LaneSheet::top + 160 - 8 * 320});
    fixture.executor.runUntilIdle();
    fixture.service.answerLoad(std::vector{design, call, shortOne, runs});
    fixture.executor.runUntilIdle();
    header->setContents("Timers", calendar.lane().timerSummary(dayOf(0), calendar.now(), formats.duration),
                        std::nullopt, appearance);
    header->adjustSize();

    if (sheet.drag) {
      calendar.dragMoved(design, Edge::end, dayOf(0), 320, 64);
      update([](CalendarLaneState& state) { state.hoveredTimerID = "A"; });
    }
    std::unique_ptr<TimeEntryInspector> inspector;
    if (sheet.inspector) {
      const TimerEntry& shown = *sheet.inspector == "read-only" ? runs : design;
      update([&](CalendarLaneState& state) { state.selectTimer(shown); });
      inspector = std::make_unique<TimeEntryInspector>(
          formats, TimeEntryInspector::Actions{[](auto) {}, [] {}, [] {}, [] {}, [] {}});
      inspector->setFixedSize(340, 1040);
      std::optional<TimerEntryInterval> draft = shown.interval();
      std::optional<std::string> error;
      if (*sheet.inspector == "edit") {
        draft = TimerEntryInterval{at(7.9), at(8.5)};
      } else if (*sheet.inspector == "error") {
        draft = TimerEntryInterval{at(7.9), at(8.5)};
        error = CalendarLaneText::actionMessage(
            std::make_exception_ptr(TallyvaneAPIError::http(409, "ENTRY_CHANGED")));
      }
      update([&](CalendarLaneState& state) { state.timerDraft = draft; });
      inspector->setModel(
          {shown, TimerEntryEditBounds(shown, calendar.lane().timers, dayOf(0), at(10)), draft, false, error},
          appearance);
      row->addWidget(inspector.get());
    }
    window.adjustSize();
    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(folder + QStringLiteral("/%1.png").arg(QString::fromUtf8(sheet.name))));
    if (inspector) {
      row->removeWidget(inspector.get());
      inspector->setParent(nullptr);
    }
  }
}

}  // namespace
}  // namespace tallyvane
