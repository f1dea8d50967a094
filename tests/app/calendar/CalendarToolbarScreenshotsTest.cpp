#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>

#include <tuple>

#include "CalendarViewFixture.h"
#include "app/calendar/CalendarLaneBinding.h"
#include "app/calendar/CalendarToolbar.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/style/ApplicationPalette.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::local;

// The whole calendar as its window holds it: the toolbar in the window's tool bar, the calendar
// below, a busy day with an activity's inspector open.
class CalendarWindowScreenshots : public testing::CalendarViewFixture {
 protected:
  QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");

  void save(QWidget& widget, const QString& name) {
    ASSERT_TRUE(widget.grab().save(QDir(folder).filePath(name))) << name.toStdString();
  }
};

TEST_F(CalendarWindowScreenshots, Screenshots) {
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the calendar";
  }
  preference.setReduceMotion(true);
  // As users see it: the desktop's wish over the toolkit's own light palette.
  const ApplicationPalette palette(preference);
  for (const bool dark : {false, true}) {
    preference.setColorScheme(dark ? ActivityAppearance::ColorScheme::dark
                                   : ActivityAppearance::ColorScheme::light);
    source.setData({}, {});
    controller = std::make_unique<CalendarController>(source, CalendarText(berlin(), "en_US"), executor);
    setSessions(busyDay());
    auto owner = std::make_unique<QMainWindow>();
    QMainWindow& window = *owner;
    view = std::make_unique<ActivityCalendarView>(
        *controller, preference,
        [this](const std::optional<std::string>& identity) { return icons.icon(identity); });
    new CalendarLaneBinding(*view, preference);
    auto* tools = window.addToolBar(QStringLiteral("Calendar"));
    tools->setMovable(false);
    tools->addWidget(&view->toolbar());
    view->toolbar().show();
    auto* workspace = new QComboBox;
    workspace->addItem(QStringLiteral("Acme Design"));
    view->toolbar().setAccessory(workspace);
    window.setCentralWidget(view.release());
    auto* calendar = static_cast<ActivityCalendarView*>(window.centralWidget());
    window.resize(1280, 820);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    executor.runUntilIdle();
    ASSERT_FALSE(source.loadCalls.empty());
    std::vector<TimerEntry> entries;
    for (const auto& [id, project, from, to] :
         {std::tuple{"t1", "Website", 8.0, 9.5}, std::tuple{"t2", "Client portal", 9.75, 11.0}}) {
      TimerEntry entry;
      entry.id = id;
      entry.projectName = project;
      entry.clientName = "Acme";
      entry.color = id == std::string("t1") ? "#3366CC" : "#2E9E6A";
      entry.status = "completed";
      entry.startedAt = local(berlin(), 2026, 3, 17) + from * 3600;
      entry.endedAt = local(berlin(), 2026, 3, 17) + to * 3600;
      entries.push_back(entry);
    }
    source.loadCalls.back().held->answer(entries);
    executor.runUntilIdle();
    calendar->model().clickCard(calendar->model().day().blocks().at(1).id());
    executor.runUntilIdle();
    calendar->scrollArea().verticalScrollBar()->setValue(pixel(12 + 7.75 * 320));
    QApplication::processEvents();
    const QString scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    save(window, QStringLiteral("calendar-full-%1.png").arg(scheme));
    if (!dark) {
      for (const int width : {760, 1440}) {
        window.resize(width, 820);
        QApplication::processEvents();
        save(*tools, QStringLiteral("calendar-toolbar-%1.png")
                         .arg(width < 1000 ? QStringLiteral("narrow") : QStringLiteral("wide")));
      }
    }
    // The window owns the calendar now; it goes before its controller.
    owner.reset();
  }
}

}  // namespace
}  // namespace tallyvane
