#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"
#include "foundation/Calendar.h"

namespace {

// While set, flushing a folder fails as a failing disk would: after the rename that put the new
// file in place.
std::atomic<bool> failFolderFlush = false;

}  // namespace

// Replaces the C library's fsync in this test program; the store's writes reach it.
extern "C" int fsync(int fd) {
  struct stat info {};
  if (failFolderFlush && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace tallyvane {
namespace {

using namespace tallyvane::testing;

class FolderFlushTest : public LifecycleStoreTest {
 protected:
  void TearDown() override { failFolderFlush = false; }
};

TEST_F(FolderFlushTest, AWriteThatFailsAfterItsRenameLeavesNoStaleViewBehind) {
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

}  // namespace
}  // namespace tallyvane
