#include "app/system/Preferences.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "app/system/SettingsPreferences.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane {
namespace {

// Both implementations behave alike; the QSettings one is also read back from its file.
template <class P>
struct PreferencesTest : ::testing::Test {
  QTemporaryDir folder;
  std::unique_ptr<Preferences> preferences = make();
  std::unique_ptr<Preferences> make() {
    if constexpr (std::is_same_v<P, SettingsPreferences>) {
      return std::make_unique<SettingsPreferences>(folder.filePath(QStringLiteral("preferences.conf")));
    } else {
      return std::make_unique<P>();
    }
  }
  // The stored values as the next start of the application sees them.
  Preferences& reopened() {
    if constexpr (std::is_same_v<P, SettingsPreferences>)
      preferences = make();
    return *preferences;
  }
};

using Implementations = ::testing::Types<SettingsPreferences, testing::InMemoryPreferences>;
TYPED_TEST_SUITE(PreferencesTest, Implementations);

TYPED_TEST(PreferencesTest, EachKindComesBackAsStoredUnderAnyKey) {
  const std::string bytes("{\"items\":[]}\0\xff\n", 16);
  const std::string keys[] = {"keepScreenshots", "workspaceID.https://tallyvane.example",
                              "workspaceID.https://tallyvane.example/",
                              "workspaceID.https:/tallyvane.example", "odd\\key%2F;=[] é"};
  Preferences& p = *this->preferences;
  p.setBool(keys[0], true);
  p.setString(keys[1], "one");
  p.setString(keys[2], "two");
  p.setString(keys[3], "three");
  p.setData(keys[4], bytes);
  Preferences& again = this->reopened();
  EXPECT_EQ(again.boolValue(keys[0]), true);
  EXPECT_EQ(again.stringValue(keys[1]), "one");
  EXPECT_EQ(again.stringValue(keys[2]), "two");
  EXPECT_EQ(again.stringValue(keys[3]), "three");
  EXPECT_EQ(again.dataValue(keys[4]), bytes);
  EXPECT_EQ(again.stringValue("missing"), std::nullopt);
  EXPECT_EQ(again.boolValue("missing"), std::nullopt);
}

TYPED_TEST(PreferencesTest, AValueOfAnotherKindIsNoValue) {
  Preferences& p = *this->preferences;
  p.setString("menuBarLayout", "{}");
  p.setData("projects.abc", "[]");
  p.setBool("showInDock", false);
  Preferences& again = this->reopened();
  EXPECT_EQ(again.dataValue("menuBarLayout"), std::nullopt);
  EXPECT_EQ(again.stringValue("projects.abc"), std::nullopt);
  EXPECT_EQ(again.dataValue("showInDock"), std::nullopt);
  EXPECT_EQ(again.boolValue("projects.abc"), std::nullopt);
  EXPECT_EQ(again.boolValue("showInDock"), false);
}

TYPED_TEST(PreferencesTest, EveryChangeIsSignalledWithItsKeyAndRemoveForgetsTheValue) {
  Preferences& p = *this->preferences;
  QSignalSpy changes(&p, &Preferences::changed);
  p.setBool("autoTrackPostponed", true);
  p.setBool("autoTrackPostponed", true);
  p.remove("autoTrackPostponed");
  ASSERT_EQ(changes.count(), 3);
  for (const auto& change : changes)
    EXPECT_EQ(change.at(0).toString(), QStringLiteral("autoTrackPostponed"));
  EXPECT_EQ(this->reopened().boolValue("autoTrackPostponed"), std::nullopt);
}

TEST(SettingsPreferencesTest, KeysAreEscapedSoNoTwoKeysMeetInQSettings) {
  EXPECT_EQ(SettingsPreferences::escapedKey("workspaceID.https://a/b"),
            QStringLiteral("workspaceID.https:%2F%2Fa%2Fb"));
  EXPECT_EQ(SettingsPreferences::escapedKey("%2F"), QStringLiteral("%252F"));
  EXPECT_NE(SettingsPreferences::escapedKey("a\\b"), SettingsPreferences::escapedKey("a/b"));
}

}  // namespace
}  // namespace tallyvane
