// The sources stand on floors (docs/architecture.md), and an include may only look down.
// Libraries: the core includes neither the application nor the platform; the platform builds on the
// application's runtime/ and system/ alone; the application outside main.cpp never includes the
// platform. Folders of src/app: a folder may include folders on its own floor or below, never above,
// and a folder with no floor yet fails, so a new folder is placed on purpose.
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

// The library a file of src/ belongs to, from its path below src/ ("core/store/ActivityStore.h").
// main.cpp composes everything and belongs to none.
std::optional<std::string> libraryOf(const std::filesystem::path& relative) {
  auto part = relative.begin();
  if (part == relative.end() || std::next(part) == relative.end())
    return std::nullopt;
  const std::string top = part->string();
  if (top == "core" || top == "platform")
    return top;
  if (top != "app" || std::next(std::next(part)) == relative.end())
    return std::nullopt;  // src/app/main.cpp
  const std::string folder = std::next(part)->string();
  return folder == "runtime" || folder == "system" ? "app_base" : "app";
}

// The complaints about one file of `library` whose text is `source`: an include of the application
// ("app/<folder>/...") or of the platform ("platform/...") the library does not stand on.
std::vector<std::string> libraryViolations(const std::string& library, const std::string& source) {
  static const std::regex include(R"re(^\s*#\s*include\s*"(app|platform)/([A-Za-z0-9_]+)/)re",
                                  std::regex::multiline);
  std::vector<std::string> found;
  for (std::sregex_iterator it(source.begin(), source.end(), include), last; it != last; ++it) {
    const std::string target = (*it)[1].str();
    const std::string folder = (*it)[2].str();
    const bool allowed = library == "platform"
                             ? target == "platform" || folder == "runtime" || folder == "system"
                             : library != "core" && target == "app";
    if (!allowed)
      found.push_back(library + " includes " + target + "/" + folder);
  }
  return found;
}

// Every .cpp and .h below `folder`, with its text.
template <typename Visit>
void forEachSource(const std::filesystem::path& folder, const Visit& visit) {
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
      continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    visit(entry.path(), text.str());
  }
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
  forEachSource(app, [&](const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path relative = std::filesystem::relative(path, app);
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end())
      return;  // main.cpp stands on the top floor and may include anything
    for (const std::string& complaint : violations(relative.begin()->string(), text))
      ADD_FAILURE() << path << ": " << complaint;
  });
}

TEST(FloorOrderTest, TheCheckFindsIncludesOfALibraryAbove) {
  const std::string source = R"(
#include "foundation/Date.h"
#include "app/runtime/Task.h"
#include "app/system/SystemEvents.h"
#include "app/tray/TrayLabel.h"
#include "platform/x11/X11CapturePlatform.h"
// #include "platform/ocr/Commented.h" is not an include
)";
  const struct {
    std::string library;
    std::vector<std::string> complaints;
  } cases[] = {
      {"core",
       {"core includes app/runtime", "core includes app/system", "core includes app/tray",
        "core includes platform/x11"}},
      {"app_base", {"app_base includes platform/x11"}},
      {"platform", {"platform includes app/tray"}},
      {"app", {"app includes platform/x11"}},
  };
  for (const auto& [library, complaints] : cases)
    EXPECT_EQ(libraryViolations(library, source), complaints) << library;
}

TEST(FloorOrderTest, NoLibraryIncludesOneItDoesNotStandOn) {
  const std::filesystem::path src = std::filesystem::path(TALLYVANE_SOURCE_DIR) / "src";
  forEachSource(src, [&](const std::filesystem::path& path, const std::string& text) {
    const std::optional<std::string> library = libraryOf(std::filesystem::relative(path, src));
    if (!library)
      return;
    for (const std::string& complaint : libraryViolations(*library, text))
      ADD_FAILURE() << path << ": " << complaint;
  });
}

}  // namespace
}  // namespace tallyvane
