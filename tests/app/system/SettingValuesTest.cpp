#include "app/system/SettingValues.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/system/Settings.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane {
namespace {

const std::vector<const Setting<bool>*> everyToggle = {&Settings::keepScreenshots, &Settings::screenAccess,
                                                       &Settings::showInMenuBar, &Settings::showInDock,
                                                       &Settings::menuBarShowsSeconds};

// Every earlier release stored these toggles under these keys, as Booleans, with these defaults
// when nothing is stored: changing one changes what an existing user sees.
TEST(SettingValuesTest, TheDeclaredTogglesKeepTheirKeysDefaultsAndStorage) {
  const struct {
    const Setting<bool>& setting;
    std::string_view key;
    bool fallback;
    SettingStorage storage;
  } cases[] = {
      {Settings::keepScreenshots, "keepScreenshots", false, SettingStorage::withAutoTrack},
      {Settings::screenAccess, "screenAccessGranted", false, SettingStorage::atOnce},
      {Settings::showInMenuBar, "showInMenuBar", true, SettingStorage::atOnce},
      {Settings::showInDock, "showInDock", true, SettingStorage::atOnce},
      {Settings::menuBarShowsSeconds, "menuBarShowsSeconds", false, SettingStorage::atOnce},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.key);
    EXPECT_EQ(each.setting.key, each.key);
    EXPECT_EQ(each.setting.fallback, each.fallback);
    EXPECT_EQ(each.setting.storage, each.storage);

    testing::InMemoryPreferences preferences;
    EXPECT_EQ(SettingValues(preferences, everyToggle).value(each.setting), each.fallback);
    preferences.setBool(each.key, !each.fallback);
    EXPECT_EQ(SettingValues(preferences, everyToggle).value(each.setting), !each.fallback);
    // A value of another kind under the key counts as nothing stored.
    preferences.setString(each.key, "true");
    EXPECT_EQ(SettingValues(preferences, everyToggle).value(each.setting), each.fallback);
  }
  EXPECT_EQ(
      std::vector<const Setting<bool>*>(Settings::autoTrackToggles.begin(), Settings::autoTrackToggles.end()),
      (std::vector<const Setting<bool>*>{&Settings::keepScreenshots, &Settings::screenAccess}));
}

TEST(SettingValuesTest, EveryAssignmentNotifiesAndIsStoredAsDeclared) {
  testing::InMemoryPreferences preferences;
  SettingValues values(preferences, everyToggle);
  QSignalSpy changed(&values, &SettingValues::changed);

  values.set(Settings::showInDock, false);
  EXPECT_EQ(preferences.boolValue("showInDock"), false) << "stored at once";
  values.set(Settings::keepScreenshots, true);
  values.set(Settings::keepScreenshots, true);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(values.value(Settings::keepScreenshots));
  EXPECT_FALSE(preferences.contains("keepScreenshots")) << "kept until saved";

  values.save();
  EXPECT_EQ(preferences.boolValue("keepScreenshots"), true);
  EXPECT_FALSE(preferences.contains("showInMenuBar")) << "saving writes only what waits for it";
}

TEST(SettingValuesTest, AToggleNotHeldIsRefused) {
  testing::InMemoryPreferences preferences;
  SettingValues values(preferences, Settings::autoTrackToggles);
  EXPECT_THROW((void)values.value(Settings::showInDock), std::out_of_range);
  EXPECT_THROW(values.set(Settings::showInDock, true), std::out_of_range);
  EXPECT_FALSE(preferences.contains("showInDock"));
}

}  // namespace
}  // namespace tallyvane
