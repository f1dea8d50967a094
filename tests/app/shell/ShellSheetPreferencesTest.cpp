#include "app/shell/ShellSheetPreferences.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/runtime/ManualExecutor.h"
#include "app/shell/DockPresence.h"
#include "app/system/Settings.h"
#include "app/timers/TimerController.h"
#include "support/FakeTransport.h"
#include "support/app/InMemoryPreferences.h"
#include "support/app/ManualPool.h"

namespace tallyvane {
namespace {

class UnusedTaskbar final : public TaskbarPresence {
 public:
  void setListed(QWindow&, bool) override {}
};

// The sheet reaches the shell's toggles by their declarations: each must land in its owner, which
// stores it under the declared key, and start from the declared default.
TEST(ShellSheetPreferencesTest, EachToggleReachesItsOwnerAndIsStoredUnderItsKey) {
  testing::InMemoryPreferences preferences;
  UnusedTaskbar taskbar;
  DockPresence dock({[&](const QString& key) { return preferences.boolValue(key.toStdString()); },
                     [&](const QString& key, bool value) { preferences.setBool(key.toStdString(), value); }},
                    taskbar, [] { return true; });
  rt::ManualExecutor executor;
  testing::ManualPool network;
  TimerController timers(executor, rt::Pools{&network, &network, &network, {}}, preferences,
                         TallyvaneClient("http://127.0.0.1:8080", std::make_shared<FakeTransport>()), {});
  ShellSheetPreferences shell(dock, timers);
  QSignalSpy changed(&shell, &SheetPreferences::changed);

  const struct {
    const Setting<bool>& setting;
    std::function<bool()> owner;
  } cases[] = {
      {Settings::showInMenuBar, [&] { return dock.showsInMenuBar(); }},
      {Settings::showInDock, [&] { return dock.showsInDock(); }},
      {Settings::menuBarShowsSeconds, [&] { return timers.showsSeconds(); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::string(each.setting.key));
    EXPECT_EQ(shell.toggle(each.setting), each.setting.fallback);
    shell.setToggle(each.setting, !each.setting.fallback);
    EXPECT_EQ(each.owner(), !each.setting.fallback);
    EXPECT_EQ(shell.toggle(each.setting), !each.setting.fallback);
    EXPECT_EQ(preferences.boolValue(each.setting.key), !each.setting.fallback);
  }
  EXPECT_EQ(changed.count(), 3);
  EXPECT_THROW(shell.setToggle(Settings::keepScreenshots, true), std::out_of_range);
}

}  // namespace
}  // namespace tallyvane
