#include "foundation/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;

TEST(AtomicFileTest, WritesPrivateFilesAndLeavesNoTemporaryFile) {
  TemporaryFolder folder;
  const fs::path target = folder / "A.json";
  writePlain(target, "old content that is longer");
  ::chmod(target.c_str(), 0644);
  const mode_t oldMask = ::umask(0);  // the mode must not depend on the caller's umask

  AtomicFile::write(target, std::string("new\0bytes", 9));
  AtomicFile::write(folder / "B.jpg", "");

  ::umask(oldMask);
  EXPECT_EQ(AtomicFile::readFile(target, 100), std::string("new\0bytes", 9));
  EXPECT_EQ(AtomicFile::readFile(folder / "B.jpg", 0), "");
  EXPECT_EQ(modeOf(target), 0600u);
  EXPECT_EQ(modeOf(folder / "B.jpg"), 0600u);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"A.json", "B.jpg"}));
}

TEST(AtomicFileTest, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryFile) {
  TemporaryFolder folder;
  fs::create_directory(folder / "taken");
  writePlain(folder / "taken" / "inside", "x");

  EXPECT_EQ(fileFailureOf([&] { AtomicFile::write(folder / "taken", "data"); }),
            FileError::Code::fileWriteFileExists);
  EXPECT_EQ(fileFailureOf([&] { AtomicFile::write(folder / "missing" / "A.json", "data"); }),
            FileError::Code::fileNoSuchFile);
  EXPECT_EQ(fileFailureOf([&] { AtomicFile::write(folder / "..", "data"); }),
            FileError::Code::fileWriteInvalidFileName);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"taken"}));
}

TEST(AtomicFileTest, WritesABatchOfPrivateFilesAndLeavesNoTemporaryFile) {
  TemporaryFolder folder;
  writePlain(folder / "A.json", "old");
  ::chmod((folder / "A.json").c_str(), 0644);
  const mode_t oldMask = ::umask(0);

  AtomicFile::writeAll(folder.path(),
                       {{"A.json", "new A"}, {"B.json", std::string("b\0", 2)}, {"C.jpg", ""}});
  AtomicFile::writeAll(folder.path(), {});

  ::umask(oldMask);
  EXPECT_EQ(contentOf(folder / "A.json"), "new A");
  EXPECT_EQ(contentOf(folder / "B.json"), std::string("b\0", 2));
  EXPECT_EQ(contentOf(folder / "C.jpg"), "");
  for (const char* name : {"A.json", "B.json", "C.jpg"}) {
    EXPECT_EQ(modeOf(folder / name), 0600u) << name;
  }
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"A.json", "B.json", "C.jpg"}));
}

TEST(AtomicFileTest, AFailedBatchRemovesItsTemporaryFilesAndWritesNothingForABadName) {
  TemporaryFolder folder;
  writePlain(folder / "A.json", "old A");
  writePlain(folder / "C.json", "old C");
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."),
                                 std::string("sub/D.json"), std::string("nul\0.json", 9)}) {
    EXPECT_EQ(fileFailureOf([&] {
                AtomicFile::writeAll(folder.path(), {{"A.json", "new"}, {bad, "x"}});
              }),
              FileError::Code::fileWriteInvalidFileName);
  }
  EXPECT_EQ(contentOf(folder / "A.json"), "old A");

  // A rename that fails part way: the files before it are in place, the others keep their old
  // content, and no temporary file stays behind.
  fs::create_directory(folder / "taken");
  writePlain(folder / "taken" / "inside", "x");
  EXPECT_THROW(
      AtomicFile::writeAll(folder.path(), {{"A.json", "new A"}, {"taken", "t"}, {"C.json", "new C"}}),
      FileError);
  EXPECT_EQ(contentOf(folder / "A.json"), "new A");
  EXPECT_EQ(contentOf(folder / "C.json"), "old C");
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"A.json", "C.json", "taken"}));
}

TEST(AtomicFileTest, TemporaryNamesAreHiddenAndNeverLookLikeRecords) {
  for (const char* name : {".A.json-a1B2c3.tmp", ".x-000000.tmp"}) {
    EXPECT_TRUE(AtomicFile::isTemporaryName(name)) << name;
  }
  for (const char* name :
       {"A.json", "A.jpg", ".A.json", "A.json-a1B2c3.tmp", ".-a1B2c3.tmp", ".A.json.tmp"}) {
    EXPECT_FALSE(AtomicFile::isTemporaryName(name)) << name;
  }
}

TEST(AtomicFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
  TemporaryFolder folder;
  writePlain(folder / "ten", "0123456789");
  fs::create_symlink(folder / "ten", folder / "link");
  fs::create_directory(folder / "dir");

  EXPECT_EQ(AtomicFile::readFile(folder / "ten", 10), "0123456789");
  const struct {
    const char* name;
    std::size_t limit;
    FileError::Code code;
  } failures[] = {
      {"ten", 9, FileError::Code::fileReadTooLarge},
      {"link", 100, FileError::Code::fileReadCorruptFile},
      {"dir", 100, FileError::Code::fileReadCorruptFile},
      {"missing", 100, FileError::Code::fileNoSuchFile},
  };
  for (const auto& failure : failures) {
    EXPECT_EQ(fileFailureOf([&] { AtomicFile::readFile(folder / failure.name, failure.limit); }),
              failure.code)
        << failure.name;
  }
}

TEST(AtomicFileTest, PrivateFoldersAreCreatedAndTightened) {
  TemporaryFolder folder;
  const fs::path nested = folder / "a" / "b" / "c";
  AtomicFile::makePrivateFolder(folder / "a" / "b" / "c" / "");
  EXPECT_EQ(modeOf(folder / "a"), 0700u);
  EXPECT_EQ(modeOf(folder / "a" / "b"), 0700u);
  EXPECT_EQ(modeOf(nested), 0700u);

  ::chmod(nested.c_str(), 0755);
  AtomicFile::makePrivateFolder(nested);  // an existing folder is no error and is tightened again
  EXPECT_EQ(modeOf(nested), 0700u);
}

TEST(AtomicFileTest, PrivateFoldersRefuseLinksAndFiles) {
  TemporaryFolder folder;
  fs::create_directory(folder / "real");
  ::chmod((folder / "real").c_str(), 0755);
  fs::create_directory_symlink(folder / "real", folder / "link");
  writePlain(folder / "file", "x");

  for (const char* link : {"link", "link/", "real/../link"}) {
    EXPECT_EQ(fileFailureOf([&] { AtomicFile::makePrivateFolder(folder / link); }),
              FileError::Code::fileWriteInvalidFileName)
        << link;
  }
  EXPECT_EQ(modeOf(folder / "real"), 0755u);  // the link's target was not touched
  EXPECT_EQ(fileFailureOf([&] { AtomicFile::makePrivateFolder(folder / "file"); }),
            FileError::Code::fileWriteFileExists);
  EXPECT_EQ(fileFailureOf([&] { AtomicFile::makePrivateFolder(folder / "file" / "below"); }),
            FileError::Code::fileNoSuchFile);
}

TEST(AtomicFileTest, RemovesFilesAndReportsMissingOnes) {
  TemporaryFolder folder;
  writePlain(folder / "f", "x");
  fs::create_symlink(folder / "f", folder / "link");
  AtomicFile::removeFile(folder / "link");
  EXPECT_TRUE(AtomicFile::isRegularFile(folder / "f"));
  AtomicFile::removeFile(folder / "f");
  EXPECT_FALSE(AtomicFile::isRegularFile(folder / "f"));
  EXPECT_EQ(fileFailureOf([&] { AtomicFile::removeFile(folder / "f"); }), FileError::Code::fileNoSuchFile);
}

}  // namespace
}  // namespace tallyvane
