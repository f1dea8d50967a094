#include <unistd.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/FileError.h"
#include "foundation/Files.h"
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

// The decoded content is kept with the content it came from: decoded once while the file stays as
// it was, again as soon as it changed, and a failure to decode is no value kept.
TEST(FileMemoTest, DecodesOncePerReading) {
  TemporaryFolder folder;
  const auto path = folder / "list.json";
  FileMemo memo;
  int decoded = 0;
  const auto length = [&decoded](const std::string& content) {
    ++decoded;
    if (content == "bad")
      throw std::runtime_error("undecodable");
    return content.size();
  };
  EXPECT_EQ(memo.decodedIfPresent<std::size_t>(path, 1024, length), std::nullopt);
  AtomicFile::write(path, "[\"a\"]");
  EXPECT_EQ(memo.decodedIfPresent<std::size_t>(path, 1024, length), 5U);
  EXPECT_EQ(memo.decodedIfPresent<std::size_t>(path, 1024, length), 5U);
  EXPECT_EQ(decoded, 1);
  rewriteInPlace(path, "[\"b\"]");
  EXPECT_EQ(memo.decodedIfPresent<std::size_t>(path, 1024, length), 5U);
  EXPECT_EQ(decoded, 2);
  AtomicFile::write(path, "bad");
  EXPECT_THROW(memo.decodedIfPresent<std::size_t>(path, 1024, length), std::runtime_error);
  EXPECT_THROW(memo.decodedIfPresent<std::size_t>(path, 1024, length), std::runtime_error);
  EXPECT_EQ(decoded, 4);
  std::filesystem::remove(path);
  EXPECT_EQ(memo.decodedIfPresent<std::size_t>(path, 1024, length), std::nullopt);
}

// The failures are the plain reading's: a link or a file beyond the limit is refused, and a
// missing file is nothing.
TEST(FileMemoTest, FailsAsAPlainReadingDoes) {
  TemporaryFolder folder;
  FileMemo memo;
  EXPECT_EQ(memo.readIfPresent(folder / "missing.json", 1024), std::nullopt);
  EXPECT_EQ(memo.readIfPresent(folder / "missing" / "list.json", 1024), std::nullopt);
  AtomicFile::write(folder / "missing.json", "[]");
  EXPECT_EQ(memo.readIfPresent(folder / "missing.json", 1024), "[]");
  std::filesystem::remove(folder / "missing.json");
  EXPECT_EQ(memo.readIfPresent(folder / "missing.json", 1024), std::nullopt);
  AtomicFile::write(folder / "large.json", std::string(64, 'x'));
  ASSERT_EQ(memo.readIfPresent(folder / "large.json", 1024), std::string(64, 'x'));
  EXPECT_THROW(memo.readIfPresent(folder / "large.json", 16), FileError);
  ASSERT_EQ(::symlink((folder / "large.json").c_str(), (folder / "link.json").c_str()), 0);
  EXPECT_THROW(memo.readIfPresent(folder / "link.json", 1024), FileError);
  // Below a file: whatever the plain reading answers.
  const auto belowFile = folder / "large.json" / "list.json";
  EXPECT_EQ(memo.readIfPresent(belowFile, 1024), Files::readIfPresent(belowFile, 1024));
}

}  // namespace
}  // namespace tallyvane
