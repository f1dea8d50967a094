#include "app/system/PreferenceKeys.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace tallyvane {
namespace {

// Settings stored by every earlier release name these texts: renaming one loses the user's setting.
TEST(PreferenceKeysTest, KeepTheTextsStoredSettingsAreWrittenUnder) {
  const std::vector<std::pair<std::string_view, std::string_view>> keys = {
      {PreferenceKeys::menuBarLayout, "menuBarLayout"},
      {PreferenceKeys::menuBarShowsSeconds, "menuBarShowsSeconds"},
      {PreferenceKeys::showInDock, "showInDock"},
      {PreferenceKeys::showInMenuBar, "showInMenuBar"},
      {PreferenceKeys::autoTrackPostponed, "autoTrackPostponed"},
      {PreferenceKeys::keepScreenshots, "keepScreenshots"},
      {PreferenceKeys::screenAccessGranted, "screenAccessGranted"},
      {PreferenceKeys::excludedApplications, "excludedApplications"},
      {PreferenceKeys::idleExemptApplications, "idleExemptApplications"},
      {PreferenceKeys::connectionDisabledPrefix, "connectionDisabled."},
      {PreferenceKeys::workspaceIDPrefix, "workspaceID."},
      {PreferenceKeys::setupCompletePrefix, "setupComplete."},
      {PreferenceKeys::workspaceNamePrefix, "workspace."},
      {PreferenceKeys::projectsPrefix, "projects."},
  };
  for (const auto& [key, stored] : keys)
    EXPECT_EQ(key, stored);
  EXPECT_EQ(PreferenceKeys::keyed(PreferenceKeys::workspaceIDPrefix, "https://tallyvane.example"),
            "workspaceID.https://tallyvane.example");
}

}  // namespace
}  // namespace tallyvane
