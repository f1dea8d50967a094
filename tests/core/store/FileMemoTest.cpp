#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/FileError.h"
#include "store/FileMemo.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

using testing::TemporaryFolder;

void rewriteInPlace(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Whatever happened to the file since the last reading, the memo answers with what is there now,
// even when the new content has the old one's size and arrives within the same clock tick.
TEST(FileMemoTest, AnswersWithTheFileAsItIsNow) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"replaced by a rename", [](const auto& path) { AtomicFile::write(path, "[\"b\"]"); }, "[\"b\"]"},
      {"rewritten in place", [](const auto& path) { rewriteInPlace(path, "[\"c\"]"); }, "[\"c\"]"},
      {"grown in place", [](const auto& path) { rewriteInPlace(path, "[\"a\",\"b\"]"); }, "[\"a\",\"b\"]"},
      {"removed", [](const auto& path) { std::filesystem::remove(path); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto path = folder / "list.json";
    AtomicFile::write(path, "[\"a\"]");
    FileMemo memo;
    ASSERT_EQ(memo.readIfPresent(path, 1024), "[\"a\"]");
    ASSERT_EQ(memo.readIfPresent(path, 1024), "[\"a\"]");
    c.change(path);
    EXPECT_EQ(memo.readIfPresent(path, 1024), c.expected);
  }
}

// The failures are the plain reading's: a link or a file beyond the limit is refused, and a
// missing file is nothing.
TEST(FileMemoTest, FailsAsAPlainReadingDoes) {
  TemporaryFolder folder;
  FileMemo memo;
  EXPECT_EQ(memo.readIfPresent(folder / "missing.json", 1024), std::nullopt);
  AtomicFile::write(folder / "large.json", std::string(64, 'x'));
  ASSERT_EQ(memo.readIfPresent(folder / "large.json", 1024), std::string(64, 'x'));
  EXPECT_THROW(memo.readIfPresent(folder / "large.json", 16), FileError);
  ASSERT_EQ(::symlink((folder / "large.json").c_str(), (folder / "link.json").c_str()), 0);
  EXPECT_THROW(memo.readIfPresent(folder / "link.json", 1024), FileError);
}

}  // namespace
}  // namespace tallyvane
