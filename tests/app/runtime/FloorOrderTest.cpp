// The application's folders stand on floors (docs/architecture.md): a folder may include folders on
// its own floor or below, never above. This test reads every include of src/app and fails on one
// that runs up a floor, and on a folder that has no floor yet, so a new folder is placed on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

const std::map<std::string, int>& floors() {
  static const std::map<std::string, int> floor = {
      {"runtime", 1},    {"system", 1},   {"style", 1},                                      //
      {"timers", 2},     {"capture", 2},  {"strip", 2},                                      //
      {"autotrack", 3},  {"tray", 3},                                                        //
      {"onboarding", 4}, {"settings", 4}, {"calendar", 4}, {"activity", 4}, {"updates", 4},  //
      {"shell", 5},
  };
  return floor;
}

std::optional<int> floorOf(const std::string& folder) {
  const auto found = floors().find(folder);
  if (found == floors().end())
    return std::nullopt;
  return found->second;
}

// The folders of src/app that `source` includes ("app/<folder>/..."), in order of appearance.
std::vector<std::string> includedFolders(const std::string& source) {
  static const std::regex include(R"re(^\s*#\s*include\s*"app/([A-Za-z0-9_]+)/)re", std::regex::multiline);
  std::vector<std::string> found;
  for (std::sregex_iterator it(source.begin(), source.end(), include), last; it != last; ++it)
    found.push_back((*it)[1].str());
  return found;
}

// The complaints about one file of `folder` whose text is `source`.
std::vector<std::string> violations(const std::string& folder, const std::string& source) {
  std::vector<std::string> found;
  const std::optional<int> own = floorOf(folder);
  if (!own) {
    found.push_back("the folder " + folder + " has no floor");
    return found;
  }
  for (const std::string& included : includedFolders(source)) {
    const std::optional<int> other = floorOf(included);
    if (!other)
      found.push_back("includes " + included + ", a folder with no floor");
    else if (*other > *own)
      found.push_back(folder + " (floor " + std::to_string(*own) + ") includes " + included + " (floor " +
                      std::to_string(*other) + ")");
  }
  return found;
}

TEST(FloorOrderTest, TheCheckFindsIncludesThatRunUpAFloor) {
  const std::string source = R"(
#include "app/runtime/Task.h"
#include "app/strip/MenuBarImage.h"
  #include "app/shell/WindowRouter.h"
// #include "app/shell/Commented.h" is not an include
#include "core/strip/MenuBarItem.h"
)";
  EXPECT_EQ(violations("tray", source),
            (std::vector<std::string>{"tray (floor 3) includes shell (floor 5)"}));
  EXPECT_TRUE(violations("shell", source).empty());
  EXPECT_EQ(violations("widgets", "").size(), 1u);
  EXPECT_EQ(violations("style", "#include \"app/nowhere/X.h\"\n"),
            (std::vector<std::string>{"includes nowhere, a folder with no floor"}));
}

TEST(FloorOrderTest, NoFolderOfTheApplicationIncludesOneOnAHigherFloor) {
  const std::filesystem::path app = std::filesystem::path(TALLYVANE_SOURCE_DIR) / "src" / "app";
  ASSERT_TRUE(std::filesystem::is_directory(app));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
      continue;
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), app);
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end())
      continue;  // main.cpp stands on the top floor and may include anything
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    for (const std::string& complaint : violations(relative.begin()->string(), text.str()))
      ADD_FAILURE() << entry.path() << ": " << complaint;
  }
}

}  // namespace
}  // namespace tallyvane
