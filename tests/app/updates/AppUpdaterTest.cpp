#include "app/updates/AppUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "updates/AppUpdateConfiguration.h"

namespace tallyvane {
namespace {

class FakeUpdateController final : public UpdateController {
 public:
  void start() override { ++starts; }
  bool canCheckForUpdates() const override { return canCheck; }
  void checkForUpdates() override { ++checks; }
  void setCanCheck(bool value) {
    canCheck = value;
    Q_EMIT canCheckForUpdatesChanged(value);
  }

  int starts = 0;
  int checks = 0;
  bool canCheck = true;
};

BuildInformation enabledBuild() {
  BuildInformation info;
  info.entries.emplace(std::string(BuildInformation::updateFeedKey), "http://127.0.0.1:9/appcast.xml");
  info.entries.emplace(std::string(BuildInformation::updatePublicKeyKey),
                       "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
  return info;
}

UpdateItem itemVersion(std::string version) {
  UpdateItem item;
  item.buildVersion = "24";
  item.shortVersion = std::move(version);
  return item;
}

TEST(AppUpdaterTest, DisabledUpdatingNeverMakesOrAsksAChecker) {
  BuildInformation badKey = enabledBuild();
  badKey.entries[std::string(BuildInformation::updatePublicKeyKey)] = std::string("AAEC");
  for (const BuildInformation& info : {BuildInformation{}, badKey}) {
    int made = 0;
    AppUpdater updater(info, [&](UpdateDriverDelegate&) {
      ++made;
      return std::make_unique<FakeUpdateController>();
    });
    EXPECT_FALSE(updater.isEnabled());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(updater.controller(), nullptr);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_FALSE(updater.availableVersion());
  }
}

TEST(AppUpdaterTest, StartsTheCheckerAndMirrorsWhetherItCanCheck) {
  FakeUpdateController* made = nullptr;
  UpdateDriverDelegate* delegate = nullptr;
  AppUpdater updater(enabledBuild(), [&](UpdateDriverDelegate& answering) {
    auto controller = std::make_unique<FakeUpdateController>();
    made = controller.get();
    delegate = &answering;
    return controller;
  });
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(updater.isEnabled());
  EXPECT_EQ(updater.controller(), made);
  EXPECT_EQ(delegate, &updater);
  EXPECT_EQ(made->starts, 1);
  EXPECT_TRUE(updater.canCheckForUpdates());
  int changes = 0;
  QObject::connect(&updater, &AppUpdater::canCheckForUpdatesChanged, [&] { ++changes; });
  made->setCanCheck(false);
  EXPECT_FALSE(updater.canCheckForUpdates());
  EXPECT_EQ(changes, 1);
  updater.checkForUpdates();
  EXPECT_EQ(made->checks, 1);
}

TEST(AppUpdaterTest, EachDelegateAnswerSetsOrClearsTheAvailableVersion) {
  AppUpdater updater(enabledBuild(),
                     [](UpdateDriverDelegate&) { return std::make_unique<FakeUpdateController>(); });
  EXPECT_TRUE(updater.supportsGentleScheduledUpdateReminders());
  EXPECT_TRUE(updater.shouldShowScheduledUpdate(itemVersion("2.4"), true));
  EXPECT_FALSE(updater.shouldShowScheduledUpdate(itemVersion("2.4"), false));

  updater.willShowUpdate(itemVersion("2.4"), /*checkerShowsIt=*/true);
  EXPECT_FALSE(updater.availableVersion()) << "the checker shows it: nothing to announce";
  updater.willShowUpdate(itemVersion("2.4"), false);
  EXPECT_EQ(updater.availableVersion(), "2.4");
  updater.willShowUpdate(itemVersion("2.5"), true);
  EXPECT_EQ(updater.availableVersion(), "2.4");
  updater.willShowUpdate(itemVersion("2.5"), false);
  EXPECT_EQ(updater.availableVersion(), "2.5") << "a later update replaces the version";
  updater.didReceiveUserAttention(itemVersion("2.5"));
  EXPECT_FALSE(updater.availableVersion());
  updater.willShowUpdate(itemVersion(""), false);
  EXPECT_EQ(updater.availableVersion(), "24") << "without a short version the build is shown";
  updater.willFinishUpdateSession();
  EXPECT_FALSE(updater.availableVersion());
}

}  // namespace
}  // namespace tallyvane
