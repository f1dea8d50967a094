#include "net/LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyvane {
namespace {

std::vector<std::string> split(const std::vector<std::string>& chunks) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (const auto& chunk : chunks) {
    splitter.feed(chunk, lines);
  }
  if (auto last = splitter.finish()) {
    lines.push_back(*last);
  }
  return lines;
}

struct SplitCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
};

TEST(LineSplitterTest, SplitsAtCrLfAndCrlfAcrossChunks) {
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<SplitCase> cases = {
      {"crlf, lf and an empty line", {"a\r\nb\n\nc"}, {"a", "b", "", "c"}},
      {"two cr", {"a\r\rb"}, {"a", "", "b"}},
      {"lf then crlf", {"a\n\r\n"}, {"a", ""}},
      {"final line break adds no empty line", {"a\n"}, {"a"}},
      {"empty body", {""}, {}},
      {"crlf split across chunks", {"a\r", "\nb"}, {"a", "b"}},
      {"lf then cr across chunks", {"a\n", "\rb"}, {"a", "", "b"}},
      {"ill-formed utf-8 repaired", {"a\xFF", "b\n"}, {"a" + replacement + "b"}},
      {"byte-order mark kept", {"\xEF\xBB\xBFx"}, {"\xEF\xBB\xBFx"}},
      {"character split across chunks", {"\xC3", "\xA9\n"}, {"\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.chunks), c.lines) << c.name;
  }
}

TEST(LineSplitterTest, CapsEachLineAt4096Bytes) {
  const std::string longLine(5000, 'x');
  EXPECT_EQ(split({longLine.substr(0, 3000), longLine.substr(3000) + "\nnext"}),
            (std::vector<std::string>{std::string(4096, 'x'), "next"}));

  // The cap cuts a two-byte character after its first byte, which becomes one U+FFFD.
  const std::string cutCharacter = std::string(4095, 'y') + "\xC3\xA9z";
  EXPECT_EQ(split({cutCharacter}), (std::vector<std::string>{std::string(4095, 'y') + "\xEF\xBF\xBD"}));
}

}  // namespace
}  // namespace tallyvane
