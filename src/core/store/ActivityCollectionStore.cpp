#include "store/ActivityCollectionStore.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "foundation/AtomicFile.h"
#include "foundation/Files.h"
#include "foundation/Sha256.h"

namespace tallyvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view accountsFolder = "accounts";
constexpr std::array<std::string_view, 3> storageFolders = {"records", "images", "episodes"};

fs::path standardized(fs::path path) {
  path = path.lexically_normal();
  if (path.has_relative_path() && !path.has_filename()) {
    path = path.parent_path();
  }
  return path;
}

}  // namespace

ActivityCollectionStore::StoreFactory ActivityCollectionStore::defaultFactory() {
  return [](const fs::path& folder) { return std::make_shared<ActivityStore>(folder); };
}

ActivityCollectionStore::ActivityCollectionStore(fs::path root, StoreFactory makeStore)
    : root_(standardized(std::move(root))), makeStore_(std::move(makeStore)) {}

bool ActivityCollectionStore::isNamespace(std::string_view text) {
  return Sha256::isHex(text);
}

// A link is never safe, whatever it points to, so the entry itself decides and no link is
// followed. Only a missing entry counts as nothing there: a probe that fails otherwise says
// nothing about the folder and is thrown, never read as absence.
bool ActivityCollectionStore::isSafeDirectory(const fs::path& path) {
  return Files::entryType(path) == fs::file_type::directory;
}

void ActivityCollectionStore::ensureDirectory(const fs::path& path) {
  if (Files::entryExists(path) && !isSafeDirectory(path)) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, path);
  }
  AtomicFile::makePrivateFolder(path);
}

bool ActivityCollectionStore::hasSafeStorageDirectories(const fs::path& folder) {
  for (const std::string_view name : storageFolders) {
    const fs::path child = folder / name;
    if (Files::entryExists(child) && !isSafeDirectory(child)) {
      return false;
    }
  }
  return true;
}

std::shared_ptr<ActivityStore> ActivityCollectionStore::collection(std::string_view accountNamespace) {
  if (!isNamespace(accountNamespace)) {
    throw FileError(FileError::Code::fileWriteInvalidFileName);
  }
  const fs::path accounts = root_ / accountsFolder;
  const fs::path folder = accounts / std::string(accountNamespace);
  const std::lock_guard lock(mutex_);
  ensureDirectory(root_);
  ensureDirectory(accounts);
  ensureDirectory(folder);
  if (!hasSafeStorageDirectories(folder)) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, folder);
  }
  if (const auto found = stores_.find(accountNamespace); found != stores_.end()) {
    return found->second;
  }
  std::shared_ptr<ActivityStore> store = makeStore_(folder);
  stores_.emplace(std::string(accountNamespace), store);
  return store;
}

std::vector<std::shared_ptr<ActivityStore>> ActivityCollectionStore::collectionsForMaintenance(
    std::exception_ptr& firstFailure) {
  // A folder whose check or store fails is skipped, so one account cannot stop the others'
  // retention; its failure is kept for the caller.
  const auto skipping = [&](auto step) {
    try {
      step();
    } catch (...) {
      if (!firstFailure) {
        firstFailure = std::current_exception();
      }
    }
  };
  std::vector<std::shared_ptr<ActivityStore>> list;
  if (!isSafeDirectory(root_)) {
    return list;
  }
  // The accounts folder that cannot be looked at or listed does not stop the older store.
  skipping([&] {
    const fs::path accounts = root_ / accountsFolder;
    if (!isSafeDirectory(accounts)) {
      return;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(accounts, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      std::string name = it->path().filename().string();
      if (!name.starts_with('.')) {
        names.push_back(std::move(name));
      }
    }
    if (error) {
      throw FileError::reading(error.value(), accounts);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      skipping([&] {
        // An entry gone since the listing is skipped; one that cannot be looked at is this
        // account's failure, reported once the others are pruned.
        if (isNamespace(name) && isSafeDirectory(accounts / name) &&
            hasSafeStorageDirectories(accounts / name)) {
          list.push_back(collection(name));
        }
      });
    }
  });

  skipping([&] {
    const bool olderLayout =
        std::any_of(storageFolders.begin(), storageFolders.end(),
                    [&](std::string_view name) { return Files::existsFollowingLinks(root_ / name); });
    if (olderLayout && hasSafeStorageDirectories(root_)) {
      const std::lock_guard lock(mutex_);
      if (!legacy_) {
        legacy_ = makeStore_(root_);
      }
      list.push_back(legacy_);
    }
  });
  return list;
}

void ActivityCollectionStore::runMaintenance(Date cutoff, std::int64_t maximumImageBytes) {
  std::exception_ptr firstFailure;
  for (const std::shared_ptr<ActivityStore>& store : collectionsForMaintenance(firstFailure)) {
    try {
      store->prune(cutoff, maximumImageBytes);
    } catch (...) {
      if (!firstFailure) {
        firstFailure = std::current_exception();
      }
    }
  }
  if (firstFailure) {
    std::rethrow_exception(firstFailure);
  }
}

void ActivityCollectionStore::prune(Date cutoff, std::int64_t maximumImageBytes) {
  std::promise<void> outcome;
  std::shared_future<void> run;
  bool starts = false;
  {
    const std::lock_guard lock(mutex_);
    if (maintenance_) {
      run = *maintenance_;
    } else {
      run = outcome.get_future().share();
      maintenance_ = run;
      starts = true;
    }
  }
  if (starts) {
    try {
      runMaintenance(cutoff, maximumImageBytes);
      outcome.set_value();
    } catch (...) {
      outcome.set_exception(std::current_exception());
    }
    const std::lock_guard lock(mutex_);
    maintenance_.reset();
  }
  run.get();
}

}  // namespace tallyvane
