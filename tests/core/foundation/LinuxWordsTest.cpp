#include "foundation/LinuxWords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tallyvane {
namespace {

TEST(LinuxWordsTest, ReplacedSentencesNameNoPlaceOfAnotherPlatform) {
  for (const auto& replacement : LinuxWords::replacements()) {
    EXPECT_EQ(LinuxWords::sentence(replacement.original), replacement.onLinux);
    std::string lower(replacement.onLinux);
    for (char& c : lower) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* word :
         {"system settings", "macos", "this mac", "keychain", "login items", "menu bar", "dock"}) {
      EXPECT_EQ(lower.find(word), std::string::npos) << replacement.onLinux;
    }
  }
}

TEST(LinuxWordsTest, OtherSentencesStayByteForByte) {
  EXPECT_EQ(LinuxWords::sentence("Private activity"), "Private activity");
  EXPECT_EQ(LinuxWords::sentence(""), "");
  // The preference keys and wire values that name the other platform's places are not sentences.
  EXPECT_EQ(LinuxWords::sentence("showInMenuBar"), "showInMenuBar");
  EXPECT_EQ(LinuxWords::sentence("showInDock"), "showInDock");
}

}  // namespace
}  // namespace tallyvane
