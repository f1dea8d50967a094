#include "app/shell/DockPresence.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSignalSpy>
#include <QWindow>
#include <vector>

namespace tallyvane {
namespace {

using Policy = DockPresence::Policy;

class RecordingTaskbar : public TaskbarPresence {
 public:
  void setListed(QWindow& window, bool listed) override { calls.push_back({&window, listed}); }
  struct Call {
    QWindow* window;
    bool listed;
  };
  std::vector<Call> calls;
};

struct StoredPreferences {
  QMap<QString, bool> values;
  int writes = 0;
  DockPresence::Preferences access() {
    return {[this](const QString& key) -> std::optional<bool> {
              if (!values.contains(key))
                return std::nullopt;
              return values.value(key);
            },
            [this](const QString& key, bool value) {
              values[key] = value;
              ++writes;
            }};
  }
};

TEST(DockPresenceTest, PolicyRule) {
  struct Case {
    bool menuBar, dock, shown, hold;
    Policy expected;
  };
  const Case cases[] = {
      {false, false, false, true, Policy::regular},  {false, true, true, false, Policy::regular},
      {true, false, true, false, Policy::accessory}, {true, true, false, false, Policy::accessory},
      {true, true, true, true, Policy::accessory},   {true, true, true, false, Policy::regular},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DockPresence::wantedPolicy(c.menuBar, c.dock, c.shown, c.hold), c.expected)
        << c.menuBar << c.dock << c.shown << c.hold;
  }
}

TEST(DockPresenceTest, ABurstOfRequestsSettlesIntoOneUpdateThatReadsTheStateAtThatMoment) {
  StoredPreferences stored;
  RecordingTaskbar taskbar;
  DockPresence dock(stored.access(), taskbar, [] { return true; });
  QWindow window;
  window.show();
  dock.setWindow(&window);
  QSignalSpy updates(&dock, &DockPresence::updated);

  dock.scheduleUpdate();
  dock.setHoldsForLaunch(true);
  dock.scheduleUpdate();
  dock.setHoldsForLaunch(false);
  dock.scheduleUpdate();
  ASSERT_TRUE(updates.wait(10000));
  EXPECT_EQ(updates.count(), 1);
  EXPECT_FALSE(dock.updatePending());
  ASSERT_EQ(taskbar.calls.size(), 1u);
  EXPECT_TRUE(taskbar.calls[0].listed);  // the hold was cleared again before the update ran
  EXPECT_EQ(dock.appliedPolicy(), Policy::regular);
}

TEST(DockPresenceTest, FollowsTheActivityWindowAndIgnoresOtherWindows) {
  StoredPreferences stored;
  RecordingTaskbar taskbar;
  DockPresence dock(stored.access(), taskbar, [] { return true; });
  QWindow activity;
  QWindow onboarding;
  dock.setWindow(&activity);

  onboarding.show();
  onboarding.requestActivate();
  onboarding.hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(dock.updatePending());

  QSignalSpy updates(&dock, &DockPresence::updated);
  activity.show();
  EXPECT_TRUE(dock.updatePending());
  ASSERT_TRUE(updates.wait(10000));
  ASSERT_FALSE(taskbar.calls.empty());
  EXPECT_EQ(taskbar.calls.back().window, &activity);
  EXPECT_TRUE(taskbar.calls.back().listed);

  activity.hide();  // closing the window takes it out of the taskbar
  EXPECT_TRUE(dock.updatePending());
  ASSERT_TRUE(updates.wait(10000));
  EXPECT_FALSE(taskbar.calls.back().listed);
  EXPECT_EQ(dock.appliedPolicy(), Policy::accessory);
}

TEST(DockPresenceTest, PreferencesAreReadStoredAndFollowed) {
  StoredPreferences stored;
  stored.values[DockPresence::showInDockKey] = false;
  RecordingTaskbar taskbar;
  DockPresence dock(stored.access(), taskbar, [] { return true; });
  EXPECT_FALSE(dock.showsInDock());
  EXPECT_TRUE(dock.showsInMenuBar());  // absent reads as true

  dock.setShowsInMenuBar(true);  // the value already stored: nothing written, but an update is due
  EXPECT_EQ(stored.writes, 0);
  EXPECT_TRUE(dock.updatePending());

  dock.setShowsInDock(true);
  EXPECT_EQ(stored.values.value(DockPresence::showInDockKey), true);

  stored.values[DockPresence::showInMenuBarKey] = false;  // the user removed the tray item
  const int writes = stored.writes;
  dock.followStoredPreferences();
  EXPECT_FALSE(dock.showsInMenuBar());
  EXPECT_EQ(stored.writes, writes);
}

TEST(DockPresenceTest, WithoutATrayHostTheWindowStaysListedAndThePreferenceIsKept) {
  StoredPreferences stored;
  stored.values[DockPresence::showInDockKey] = false;
  RecordingTaskbar taskbar;
  DockPresence dock(stored.access(), taskbar, [] { return false; });
  QWindow window;
  dock.setWindow(&window);
  QSignalSpy updates(&dock, &DockPresence::updated);
  dock.scheduleUpdate();
  ASSERT_TRUE(updates.wait(10000));
  ASSERT_EQ(taskbar.calls.size(), 1u);
  EXPECT_TRUE(taskbar.calls[0].listed);
  EXPECT_TRUE(dock.showsInMenuBar());
  EXPECT_EQ(stored.writes, 0);
}

}  // namespace
}  // namespace tallyvane
