#include "foundation/LinuxWords.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyvane {
namespace {

TEST(LinuxWordsTest, ReplacedSentencesNameNoPlaceOfAnotherPlatform) {
  for (const auto& replacement : LinuxWords::replacements()) {
    EXPECT_EQ(LinuxWords::sentence(replacement.original), replacement.onLinux);
    for (const char* word : {"System Settings", "macOS", "this Mac", "Keychain", "Login Items"}) {
      EXPECT_EQ(std::string(replacement.onLinux).find(word), std::string::npos) << replacement.onLinux;
    }
  }
}

TEST(LinuxWordsTest, OtherSentencesStayByteForByte) {
  EXPECT_EQ(LinuxWords::sentence("Private activity"), "Private activity");
  EXPECT_EQ(LinuxWords::sentence(""), "");
}

}  // namespace
}  // namespace tallyvane
