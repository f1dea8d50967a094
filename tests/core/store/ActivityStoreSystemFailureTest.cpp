#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"
#include "foundation/Calendar.h"

namespace {

// The failures this program stages. This file replaces the C library's fsync and open for the
// whole program; the store's calls reach them, and every other call passes through.

// While set, flushing a folder fails as a failing disk would: after the rename that put the new
// file in place.
std::atomic<bool> failFolderFlush = false;
// Every flush that reaches this program's fsync, files and folders apart.
std::atomic<int> fileFlushes = 0;
std::atomic<int> folderFlushes = 0;
// While `failingOpenPath` is set, opening that path fails with `failingOpenError`.
std::string failingOpenPath;
int failingOpenError = 0;

}  // namespace

extern "C" int fsync(int fd) {
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ++(folder ? folderFlushes : fileFlushes);
  if (failFolderFlush && folder) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int open(const char* path, int flags, ...) {
  unsigned int mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, unsigned int);
    va_end(arguments);
  }
  if (!failingOpenPath.empty() && std::strcmp(path, failingOpenPath.c_str()) == 0) {
    errno = failingOpenError;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;

class SystemFailureTest : public LifecycleStoreTest {
 protected:
  void TearDown() override {
    failFolderFlush = false;
    failingOpenPath.clear();
  }
};

// A file that cannot be opened is not known to be damaged, whatever the reason: the load fails,
// the file stays, and the next load reads it.
TEST_F(SystemFailureTest, AFileThatCannotBeOpenedFailsTheLoadAndIsReadNextTime) {
  for (const int error : {EACCES, EPERM, EIO, EMFILE, ENFILE, ENOMEM, EINTR}) {
    SCOPED_TRACE(std::strerror(error));
    TemporaryFolder local;
    const Observation kept = observationAt(1, base, base + 10);
    ActivityStore(local.path()).save(kept);
    const Observation unreadable = observationAt(2, base + 10, base + 20);
    ActivityStore(local.path()).save(unreadable);
    const fs::path record = local / "records" / (unreadable.id.string() + ".json");
    const std::string content = contentOf(record);

    ActivityStore fresh(local.path());
    failingOpenPath = record.string();
    failingOpenError = error;
    EXPECT_THROW(fresh.observations(), FileError);
    EXPECT_EQ(contentOf(record), content);
    EXPECT_FALSE(fs::exists(local / "damaged"));
    failingOpenPath.clear();
    EXPECT_EQ(withText(fresh), (std::vector{unreadable, kept}));
  }
}

TEST_F(SystemFailureTest, AWriteThatFailsAfterItsRenameLeavesNoStaleViewBehind) {
  const Calendar utc = Calendar::utc();
  put(1, 0, 10);
  EXPECT_EQ(store.observations().size(), 1u);
  EXPECT_TRUE(store.episodes().empty());

  failFolderFlush = true;
  EXPECT_THROW(put(2, 10, 20), FileError);
  EXPECT_THROW(store.reconcileEpisodes(Date(base + 30), false, utc), FileError);
  failFolderFlush = false;

  // Both files landed; the store sees them, and the time they hold gets no second episode.
  EXPECT_EQ(store.observations().size(), 2u);
  store.reconcileEpisodes(Date(base + 30), false, utc);
  ASSERT_EQ(store.episodes().size(), 1u);
  EXPECT_EQ(store.episodes().front().observationIDs(), (std::vector{idNumber(1), idNumber(2)}));
  EXPECT_EQ(namesIn(folder / "episodes").size(), 1u);
}

// Several records written by one operation are each flushed before their rename, and their folder
// once after the last: nothing is acknowledged before the folder's flush.
TEST_F(SystemFailureTest, AnOperationWritingSeveralRecordsFlushesTheirFolderOnce) {
  for (int n = 1; n <= 3; ++n) {
    Observation observation = observationAt(n, base + n * 10, base + n * 10 + 10);
    observation.classification = classificationNamed("m");
    store.save(observation);
  }
  fileFlushes = 0;
  folderFlushes = 0;
  store.reclassifyReview();
  EXPECT_EQ(fileFlushes, 3);
  EXPECT_EQ(folderFlushes, 1);
  EXPECT_EQ(namesIn(folder / "records").size(), 3u);
  for (const Observation& observation : ActivityStore(folder.path()).observations()) {
    EXPECT_FALSE(observation.classification);
    EXPECT_EQ(observation.processingRevision, 1);
  }
}

TEST_F(SystemFailureTest, APruneWithNothingToDoWritesNothing) {
  const Calendar utc = Calendar::utc();
  put(1, 0, 10);
  put(2, 10, 20);
  store.reconcileEpisodes(Date(base + 100), true, utc);
  ASSERT_EQ(store.episodes().size(), 1u);
  store.deleteEpisodes({store.episodes().front().id});  // a deletion record and a queue entry
  store.prune(Date(base - 100), 1'000'000);
  const std::vector<std::string> names = namesIn(folder.path());

  fileFlushes = 0;
  folderFlushes = 0;
  store.prune(Date(base - 100), 1'000'000);
  store.acknowledgeEpisodeDeletions({});
  store.deleteEpisodes({});
  EXPECT_EQ(fileFlushes, 0);
  EXPECT_EQ(folderFlushes, 0);
  EXPECT_EQ(namesIn(folder.path()), names);
}

// A batch whose folder flush fails after its renames leaves the store seeing what the disk holds.
TEST_F(SystemFailureTest, ABatchThatFailsAfterItsRenamesLeavesNoStaleViewBehind) {
  for (int n = 1; n <= 2; ++n) {
    Observation observation = observationAt(n, base + n * 10, base + n * 10 + 10);
    observation.classification = classificationNamed("m");
    store.save(observation);
  }
  EXPECT_EQ(store.observations().size(), 2u);

  failFolderFlush = true;
  EXPECT_THROW(store.reclassifyReview(), FileError);
  failFolderFlush = false;

  EXPECT_EQ(store.observations(), ActivityStore(folder.path()).observations().toVector());
  for (const Observation& observation : store.observations()) {
    EXPECT_FALSE(observation.classification);
  }
  EXPECT_EQ(namesIn(folder / "records").size(), 2u);
}

}  // namespace
}  // namespace tallyvane
