#include "platform/xdg/DesktopEntry.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(DesktopEntryTest, EscapesExecArgumentsForLaunchers) {
  struct Case {
    std::string argument;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/usr/bin/tallyvane-activity", "/usr/bin/tallyvane-activity"},
      {"--server", "--server"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"/opt/my apps/tallyvane", "\"/opt/my apps/tallyvane\""},
      {"https://x.test/?a=1&b=2#f", "\"https://x.test/?a=1&b=2#f\""},
      {"100%", "\"100%%\""},
      {"say \"hi\"", "\"say \\\\\"hi\\\\\"\""},
      {"$HOME`x`", "\"\\\\$HOME\\\\`x\\\\`\""},
      {"back\\slash", "\"back\\\\\\\\slash\""},
      {"it's;|<>*?~()", "\"it's;|<>*?~()\""},
      {"", std::nullopt},
      {"line\nbreak", std::nullopt},
      {"tab\there", std::nullopt},
      {std::string("bad\xff"), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopEntry::execArgument(c.argument), c.expected) << c.argument;
  EXPECT_EQ(DesktopEntry::execLine({"/usr/bin/t", "--server", "http://h:1/a b"}),
            std::optional<std::string>("/usr/bin/t --server \"http://h:1/a b\""));
  EXPECT_FALSE(DesktopEntry::execLine({"/usr/bin/t", "a\nb"}).has_value());
  EXPECT_FALSE(DesktopEntry::execLine({}).has_value());
}

TEST(DesktopEntryTest, OnlyPlainAbsolutePathsServeAsUrlHandlers) {
  EXPECT_TRUE(DesktopEntry::isPlainExecPath("/usr/bin/tallyvane-activity"));
  EXPECT_TRUE(DesktopEntry::isPlainExecPath("/home/ann/build_1.2/tallyvane+dev"));
  for (const char* path : {"tallyvane", "/opt/my apps/t", "/opt/t$x", "/opt/t%u", "/opt/\"t\"", "/", ""}) {
    EXPECT_FALSE(DesktopEntry::isPlainExecPath(path)) << path;
  }
}

TEST(DesktopEntryTest, WritesTheEntryWithItsActions) {
  DesktopEntry::Entry entry;
  entry.name = "Tallyvane";
  entry.exec = "/usr/bin/t %u";
  entry.mimeTypes = {"x-scheme-handler/app.tallyvane.mac"};
  entry.actions = {{"stop-timer", "Stop Timer", "/usr/bin/t --stop-timer"}};
  EXPECT_EQ(DesktopEntry::text(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tallyvane\nExec=/usr/bin/t %u\n"
            "Terminal=false\nMimeType=x-scheme-handler/app.tallyvane.mac;\nActions=stop-timer;\n"
            "\n[Desktop Action stop-timer]\nName=Stop Timer\nExec=/usr/bin/t --stop-timer\n");
}

}  // namespace
}  // namespace tallyvane
