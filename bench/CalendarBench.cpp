// The day calendar on the busiest day the store can hold: an observation every 15 seconds for 24
// hours, their sessions and 40 time entries. Prints minimum, median and maximum over repeated runs
// of building the calendar with its first paint, one zoom step, one scroll step and one change of
// selection with the inspector opening, and the resident memory before and after the calendar is
// shown: over a program that has shown nothing, and over one that has already painted a small window
// with the calendar's fonts and kinds of text, as the application's tray strip has by the time the
// calendar opens. Run offscreen (QT_QPA_PLATFORM=offscreen) in a release build.
//
// Each step ends when the window has painted what the step changed, through the same repaint a
// screen gets (the offscreen platform paints into its backing store): a scroll repaints the strip
// that came into view, a zoom the whole timeline. The share of the timeline's view each step
// repainted is printed beside the times, so a step that painted nothing would show.
//
// Each step's time is given twice: the main thread's CPU time, which other programs on the
// machine do not inflate and which the goals are stated in, and the wall time beside it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/CalendarController.h"
#include "app/calendar/CalendarLaneBinding.h"
#include "app/calendar/CalendarSource.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/runtime/QtExecutor.h"
#include "app/style/AppearancePreference.h"

namespace tallyvane {
namespace {

const Calendar& berlin() {
  static const Calendar calendar = Calendar::named("Europe/Berlin");
  return calendar;
}

Uuid numbered(std::uint32_t kind, std::uint32_t n) {
  Uuid::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(kind);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
  }
  return Uuid(bytes);
}

// The controller's data for one full day, answered at once.
class BusyDaySource final : public CalendarSource {
 public:
  explicit BusyDaySource(DateInterval day) {
    static const char* applications[] = {"Editor", "Browser",  "Terminal", "Mail",
                                         "Chat",   "Calendar", "Notes"};
    static const char* categories[] = {"development", "research", "communication", "writing", "planning"};
    std::vector<Observation> observations;
    std::vector<ActivityEpisode> episodes;
    std::vector<ActivityEpisodeInterval> slices;
    const std::string text(1500, 'x');
    std::uint32_t episode = 0;
    const auto count = static_cast<std::uint32_t>((day.end - day.start) / 15);
    for (std::uint32_t n = 0; n < count; ++n) {
      Observation o;
      o.id = numbered(1, n);
      o.start = day.start + n * 15.0;
      o.end = o.start + 15.0;
      o.application = applications[n / 7 % 7];
      o.bundleIdentifier = "com.example." + std::string(applications[n / 7 % 7]);
      o.windowTitle = "Window " + std::to_string(n % 50);
      o.text = text;
      o.disposition = TrackingDisposition::work;
      Classification classification;
      classification.category.choice = categories[n / 11 % 5];
      classification.project.choice = "p" + std::to_string(n / 13 % 10);
      o.classification = classification;
      slices.push_back({o.id, o.start, o.end});
      observations.push_back(std::move(o));
      if (slices.size() == 60 || n + 1 == count) {
        ActivityEpisode made =
            ActivityEpisode::make(numbered(2, episode), std::move(slices), ActivityEpisodeState::queued);
        if (episode % 3 == 0) {
          made.state = ActivityEpisodeState::complete;
          made.result = ActivityEpisodeResult{"Worked on the release notes and the sync tests",
                                              "Summary " + std::to_string(episode),
                                              {},
                                              "m",
                                              "1",
                                              0,
                                              0,
                                              made.end()};
        }
        episodes.push_back(std::move(made));
        slices.clear();
        ++episode;
      }
    }
    observations_ = Observations(std::move(observations));
    episodes_ = Episodes(std::move(episodes));
    for (int i = 0; i < 10; ++i) {
      projects_.push_back({"p" + std::to_string(i), "Project " + std::to_string(i), ""});
    }
    for (int i = 0; i < 40; ++i) {
      TimerEntry entry;
      entry.id = "t" + std::to_string(i);
      entry.projectName = "Project " + std::to_string(i % 10);
      entry.clientName = "Client";
      entry.color = "#3366CC";
      entry.status = "completed";
      entry.startedAt = day.start + i * 2160.0;
      entry.endedAt = entry.startedAt + 1800.0;
      timers_.push_back(entry);
    }
  }

  const Observations& observations() const override { return observations_; }
  const Episodes& episodes() const override { return episodes_; }
  const Projects& projects() const override { return projects_; }
  std::int64_t revision() const override { return 1; }
  std::string status() const override { return "Active"; }
  std::optional<std::string> workspace() const override { return "w"; }
  rt::Task<std::optional<std::vector<TimerEntry>>> loadTimers(DateInterval) override { co_return timers_; }
  rt::Task<TimerEntry> saveTimer(TimerEntry entry, TimerEntryInterval, std::optional<std::string>) override {
    co_return entry;
  }
  rt::Task<> deleteTimer(TimerEntry, std::optional<std::string>) override { co_return; }
  rt::Task<> deleteActivity(ActivitySession, std::optional<std::string>) override { co_return; }

 private:
  Observations observations_;
  Episodes episodes_;
  Projects projects_;
  std::vector<TimerEntry> timers_;
};

double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return 0;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
  }
  return 0;
}

// Lets the step's posted work run (a zoom scrolls in a posted task) and the window repaint.
void settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// Lets the inspector pane's slide (a quarter of a second, which lays the narrower timeline out at
// every frame) end before the next step is timed, so that a step is measured without the
// animation a step before it started. Not timed.
void rest() {
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
}

// Adds up the pixels of the timeline's paint events.
class PaintMeter final : public QObject {
 public:
  double painted = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
        painted += static_cast<double>(rect.width()) * rect.height();
      }
    }
    return false;
  }
};

// The calling thread's CPU time in milliseconds.
double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A step's wall time and the main thread's CPU time, from one start.
class StepTimer {
 public:
  void restart() {
    wall_.restart();
    cpu_ = threadMilliseconds();
  }
  double wall() const { return static_cast<double>(wall_.nsecsElapsed()) / 1e6; }
  double cpu() const { return threadMilliseconds() - cpu_; }

 private:
  QElapsedTimer wall_;
  double cpu_ = 0;
};

// Paints a small window with the fonts and the kinds of text (dates, times, durations) the calendar
// shows, then closes it, so that the pages of code, locale data and fonts any such window reads for
// the first time are in before the calendar is measured.
void paintSmallWindow(const CalendarText& text, Date at) {
  QLabel label(QString::fromStdString(text.fullDate(at) + "\n" + text.timeRange(at, at + 5400) + "\n" +
                                      text.duration(5400) + " " + text.monthTitle(at)));
  label.setAttribute(Qt::WA_DontShowOnScreen);
  label.show();
  settle();
}

struct Step {
  std::vector<double> cpu;
  std::vector<double> wall;
  std::vector<double> shares;  // of the timeline's view repainted
};

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

void report(const char* name, const Step& step, double goal) {
  const auto [least, most] = std::minmax_element(step.cpu.begin(), step.cpu.end());
  std::printf(
      "%-34s CPU min %7.2f  median %7.2f  max %7.2f ms (goal %.0f ms), wall median %7.2f ms, runs %zu, "
      "repainted %3.0f %%\n",
      name, *least, median(step.cpu), *most, goal, median(step.wall), step.cpu.size(),
      100 * median(step.shares));
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  using namespace tallyvane;
  QApplication application(argc, argv);
  const DateInterval day = *berlin().dayInterval(Date::fromUnix(1772362800));
  BusyDaySource source(day);
  FixedAppearancePreference preference;
  rt::QtExecutor executor;
  const auto icons = [](const std::optional<std::string>&) { return QImage(); };
  constexpr int runs = 15;

  const double bare = residentMegabytes();
  paintSmallWindow(CalendarText(berlin(), "en_US"), day.start + 12 * 3600.0);
  const double before = residentMegabytes();
  Step builds, zooms, scrolls, selections;
  double after = 0;
  for (int run = 0; run < runs; ++run) {
    PaintMeter meter;
    StepTimer timer;
    timer.restart();
    CalendarController controller(source, CalendarText(berlin(), "en_US"), executor);
    controller.showDay(day.start + 12 * 3600.0);
    const double withDay = residentMegabytes();
    ActivityCalendarView view(controller, preference, icons);
    auto* lane = new CalendarLaneBinding(view, preference);
    static_cast<void>(lane);
    view.canvas().installEventFilter(&meter);
    view.resize(1280, 820);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    const auto measure = [&](Step& step) {
      const QRect shown = view.canvas().visibleBand();
      step.cpu.push_back(timer.cpu());
      step.wall.push_back(timer.wall());
      step.shares.push_back(meter.painted / (static_cast<double>(shown.width()) * shown.height()));
      meter.painted = 0;
    };
    measure(builds);
    if (run == 0) {
      std::printf("blocks %zu, observations %zu; the day's model took %.1f MB, the first view %.1f MB\n",
                  controller.day().blocks().size(), source.observations().size(), withDay - before,
                  residentMegabytes() - withDay);
    }
    for (int step = 0; step < 4; ++step) {
      timer.restart();
      view.zoom(step % 2 == 0 ? 80 : -80);
      settle();
      measure(zooms);

      timer.restart();
      QScrollBar* bar = view.scrollArea().verticalScrollBar();
      bar->setValue(bar->value() + 120);
      settle();
      measure(scrolls);

      timer.restart();
      controller.clickCard(controller.day().blocks().at(static_cast<std::size_t>(10 + step)).id());
      settle();
      measure(selections);
      rest();
      meter.painted = 0;
    }
    after = std::max(after, residentMegabytes());
  }
  report("build, lay out and first paint", builds, 50);
  report("one zoom step", zooms, 8);
  report("one scroll step", scrolls, 8);
  report("selection with inspector opening", selections, 8);
  std::printf(
      "resident memory: %.1f MB before, %.1f MB with the calendar shown (+%.1f MB, goal 20 MB); "
      "%.1f MB once a small window had painted (+%.1f MB over it)\n",
      bare, after, after - bare, before, after - before);
  return 0;
}
