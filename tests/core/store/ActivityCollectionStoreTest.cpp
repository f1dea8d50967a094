#include "store/ActivityCollectionStore.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "service/TallyvaneClient.h"
#include "support/FakeTransport.h"
#include "support/TemporaryFolder.h"
#include "support/WithoutPermissionOverride.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;

const std::string spaceA(64, 'a');
const std::string spaceB(64, 'b');
const std::string spaceC = std::string(63, 'c') + "0";

// A store that records its prunes and can be made to wait in one, or to fail.
class ProbeStore : public ActivityStore {
 public:
  using ActivityStore::ActivityStore;

  void prune(Date cutoff, std::int64_t maximumImageBytes) override {
    std::unique_lock lock(mutex);
    cutoffs.push_back(cutoff);
    entered.notify_all();
    released.wait(lock, [&] { return !holding; });
    if (fails) {
      throw FileError(FileError::Code::fileWriteOutOfSpace, root());
    }
    (void)maximumImageBytes;
  }

  std::mutex mutex;
  std::condition_variable entered;
  std::condition_variable released;
  bool holding = false;
  bool fails = false;
  std::vector<Date> cutoffs;
};

// A data root whose stores are probes.
struct ProbeRoot {
  ActivityCollectionStore::StoreFactory probes() {
    return [this](const fs::path& folder) {
      auto store = std::make_shared<ProbeStore>(folder);
      std::lock_guard lock(mutex);
      opened.push_back(store);
      return store;
    };
  }
  std::vector<fs::path> prunedFolders() {
    std::vector<fs::path> folders;
    for (const auto& store : opened) {
      if (!store->cutoffs.empty()) {
        folders.push_back(store->root());
      }
    }
    return folders;
  }

  TemporaryFolder temporary;
  fs::path root = temporary / "Tallyvane Activity";
  std::mutex mutex;
  std::vector<std::shared_ptr<ProbeStore>> opened;
};

class CollectionStoreTest : public ::testing::Test, public ProbeRoot {};

TEST_F(CollectionStoreTest, RefusesMalformedNamespacesBeforeTouchingTheDisk) {
  ActivityCollectionStore collections(root);
  for (const std::string& bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "A",
                                 std::string(63, 'a') + "g", std::string(63, 'a') + "/", std::string()}) {
    EXPECT_EQ(fileFailureOf([&] { collections.collection(bad); }), FileError::Code::fileWriteInvalidFileName)
        << bad;
  }
  EXPECT_FALSE(fs::exists(root));

  const TallyvaneClient client("https://localhost:3000", std::make_shared<FakeTransport>());
  const std::string computed = client.accountNamespace("user-1", "ws_1");
  EXPECT_TRUE(ActivityCollectionStore::isNamespace(computed));
  collections.collection(computed);
  for (const fs::path& folder : {root, root / "accounts", root / "accounts" / computed}) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder;
  }
}

TEST_F(CollectionStoreTest, HandsOutOneStorePerNamespace) {
  ActivityCollectionStore collections(temporary / "x" / ".." / "Tallyvane Activity" / ".");
  EXPECT_EQ(collections.root(), root);
  const auto first = collections.collection(spaceA);
  EXPECT_EQ(collections.collection(spaceA), first);
  EXPECT_NE(collections.collection(spaceB), first);
  EXPECT_EQ(first->root(), root / "accounts" / spaceA);
}

TEST_F(CollectionStoreTest, LinkedFoldersAreRefusedAndSkippedByMaintenance) {
  {
    ActivityCollectionStore collections(root, probes());
    collections.collection(spaceA);
    fs::remove(root / "accounts" / spaceA / "images");
    fs::create_directory_symlink(temporary.path(), root / "accounts" / spaceA / "images");
    collections.collection(spaceB);
  }
  ActivityCollectionStore collections(root, probes());
  EXPECT_EQ(fileFailureOf([&] { collections.collection(spaceA); }),
            FileError::Code::fileWriteInvalidFileName);
  collections.prune(Date(0), 0);
  EXPECT_EQ(prunedFolders(), std::vector<fs::path>{root / "accounts" / spaceB});

  fs::rename(root / "accounts", temporary / "elsewhere");
  fs::create_directory_symlink(temporary / "elsewhere", root / "accounts");
  ActivityCollectionStore linked(root, probes());
  opened.clear();
  EXPECT_EQ(fileFailureOf([&] { linked.collection(spaceB); }), FileError::Code::fileWriteInvalidFileName);
  linked.prune(Date(0), 0);
  EXPECT_TRUE(opened.empty());
}

TEST_F(CollectionStoreTest, MaintenancePrunesQualifyingAccountsInNameOrderThenTheOlderStore) {
  ActivityCollectionStore missing(temporary / "nothing here", probes());
  missing.prune(Date(0), 0);
  EXPECT_FALSE(fs::exists(temporary / "nothing here"));

  for (const std::string& name : {spaceB, spaceA, std::string(64, 'F'), "." + std::string(63, 'c')}) {
    fs::create_directories(root / "accounts" / name);
  }
  writePlain(root / "accounts" / spaceC, "not a folder");
  fs::create_directories(root / "records");
  ActivityCollectionStore collections(root, probes());
  collections.prune(Date(7), 0);
  EXPECT_EQ(prunedFolders(),
            (std::vector<fs::path>{root / "accounts" / spaceA, root / "accounts" / spaceB, root}));
  EXPECT_TRUE(fs::is_directory(root / "images") && fs::is_directory(root / "episodes"));

  // The older store is opened once; a plain file in place of its folders means there is none.
  collections.prune(Date(8), 0);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened.back()->cutoffs, (std::vector<Date>{Date(7), Date(8)}));

  TemporaryFolder other;
  writePlain(other / "records", "file");
  ActivityCollectionStore plain(other.path(), probes());
  plain.prune(Date(0), 0);
  EXPECT_EQ(opened.size(), 3u);
}

TEST_F(CollectionStoreTest, ConcurrentCallersShareOneRunAndItsFailure) {
  ActivityCollectionStore collections(root, probes());
  collections.collection(spaceA);
  collections.collection(spaceB);
  ProbeStore& first = *opened[0];
  first.holding = true;
  first.fails = true;

  std::atomic<int> failures = 0;
  const auto call = [&](double cutoff) {
    try {
      collections.prune(Date(cutoff), 0);
    } catch (const FileError& error) {
      if (error.code() == FileError::Code::fileWriteOutOfSpace) {
        ++failures;
      }
    }
  };
  std::jthread starter(call, 1.0);
  {
    std::unique_lock lock(first.mutex);
    first.entered.wait(lock, [&] { return !first.cutoffs.empty(); });
  }
  std::vector<std::jthread> joiners;
  for (int i = 0; i < 4; ++i) {
    joiners.emplace_back(call, 2.0 + i);
  }
  // The joiners wait for the run in flight; give them time to arrive before it ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard lock(first.mutex);
    first.holding = false;
  }
  first.released.notify_all();
  starter.join();
  joiners.clear();

  EXPECT_EQ(failures, 5);
  EXPECT_EQ(first.cutoffs, std::vector<Date>{Date(1)});
  // The failing account did not stop the next one.
  EXPECT_EQ(opened[1]->cutoffs, std::vector<Date>{Date(1)});

  // A later call starts a new run.
  first.fails = false;
  collections.prune(Date(9), 0);
  EXPECT_EQ(first.cutoffs, (std::vector<Date>{Date(1), Date(9)}));
}

TEST_F(CollectionStoreTest, AnAccountFolderThatCannotBeOpenedIsSkippedAndItsFailureKept) {
  for (const std::string& name : {spaceA, spaceB, spaceC}) {
    fs::create_directories(root / "accounts" / name);
  }
  const ActivityCollectionStore::StoreFactory opening = probes();
  ActivityCollectionStore collections(root, [&](const fs::path& folder) -> std::shared_ptr<ActivityStore> {
    if (folder.filename() == spaceB) {
      throw FileError(FileError::Code::fileReadNoPermission, folder);
    }
    return opening(folder);
  });
  EXPECT_EQ(fileFailureOf([&] { collections.prune(Date(0), 0); }), FileError::Code::fileReadNoPermission);
  EXPECT_EQ(prunedFolders(), (std::vector<fs::path>{root / "accounts" / spaceA, root / "accounts" / spaceC}));
}

// A folder that cannot be looked at may well hold activity: that is a failure of its account,
// reported once everything else is pruned, never taken for an empty place.
TEST(CollectionStoreProbeTest, AFolderThatCannotBeLookedAtIsReportedAndTheOthersArePruned) {
  struct Case {
    const char* what;
    fs::path blocked;  // below the data root ("" for itself); made unsearchable
    std::vector<fs::path> pruned;
  };
  const fs::path a = fs::path("accounts") / spaceA;
  const fs::path b = fs::path("accounts") / spaceB;
  const Case cases[] = {
      {"the data root", "", {}},
      {"the accounts folder", "accounts", {""}},
      {"one account's folder", a, {b, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeRoot data;
    const auto under = [&](const fs::path& relative) {
      return relative.empty() ? data.root : data.root / relative;
    };
    for (const fs::path& folder : {a, b, fs::path("records")}) {
      fs::create_directories(under(folder));
    }
    fs::permissions(under(c.blocked), fs::perms::owner_read | fs::perms::owner_write);
    ActivityCollectionStore collections(data.root, data.probes());
    const std::exception_ptr failure = withoutPermissionOverride([&] {
      SCOPED_TRACE(c.what);
      try {
        collections.prune(Date(0), 0);
        ADD_FAILURE() << "maintenance reported success";
      } catch (const FileError& error) {
        EXPECT_EQ(error.systemError(), EACCES);
      }
    });
    fs::permissions(under(c.blocked), fs::perms::owner_all);
    EXPECT_FALSE(failure);
    std::vector<fs::path> expected;
    for (const fs::path& folder : c.pruned) {
      expected.push_back(under(folder));
    }
    EXPECT_EQ(data.prunedFolders(), expected);
  }
}

TEST_F(CollectionStoreTest, RealStoresArePrunedAndOneBrokenAccountDoesNotStopTheOthers) {
  ActivityCollectionStore collections(root);
  const auto broken = collections.collection(spaceA);
  const auto healthy = collections.collection(spaceB);
  // The deletion records may not be set aside: losing them would forget deletions.
  writePlain(broken->root() / "deleted-episodes.json", "{");
  healthy->save(Observation::make(Date(0), Date(10), "Editor", "org.example.editor", "Notes", "text",
                                  std::nullopt, TrackingDisposition::review));
  EXPECT_THROW(collections.prune(Date(100), 0), JsonFormatError);
  EXPECT_TRUE(healthy->observations().empty());
}

}  // namespace
}  // namespace tallyvane
