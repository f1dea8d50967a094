#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "store/ActivityStore.h"

namespace tallyvane {

// Owns the data root: one store per account below accounts/<namespace>/, plus the store of the
// older single-account layout (records/, images/, episodes/ directly in the data root), and the
// maintenance run that prunes them all. Thread-safe; a store once handed out stays the one store
// of its folder for the life of this object.
class ActivityCollectionStore {
 public:
  using StoreFactory = std::function<std::shared_ptr<ActivityStore>(const std::filesystem::path&)>;

  // No file-system access. `root` is kept with "." and ".." resolved (links are not followed).
  // `makeStore` opens the store of a folder.
  explicit ActivityCollectionStore(std::filesystem::path root, StoreFactory makeStore = defaultFactory());

  ActivityCollectionStore(const ActivityCollectionStore&) = delete;
  ActivityCollectionStore& operator=(const ActivityCollectionStore&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // The store of one account. The namespace must be 64 lower-case hexadecimal digits; it, or a
  // folder on the way that is a link or not a folder, is refused with `fileWriteInvalidFileName`.
  std::shared_ptr<ActivityStore> collection(std::string_view accountNamespace);

  // Prunes every account's store and then the older store, one after another. A caller that
  // arrives while a run is in flight waits for that run and gets its outcome (its own arguments
  // unused). One account folder or store that fails does not stop the others; the first failure
  // is thrown once all others are pruned. Only a missing folder counts as absent: a folder whose
  // properties cannot be read is that account's failure.
  void prune(Date cutoff, std::int64_t maximumImageBytes);

  static bool isNamespace(std::string_view text);
  static StoreFactory defaultFactory();

 private:
  static bool isSafeDirectory(const std::filesystem::path& path);
  static void ensureDirectory(const std::filesystem::path& path);
  static bool hasSafeStorageDirectories(const std::filesystem::path& folder);

  // The stores to prune; a folder that fails its checks or whose store fails to open is left out,
  // its failure kept in `firstFailure` unless one is there already.
  std::vector<std::shared_ptr<ActivityStore>> collectionsForMaintenance(std::exception_ptr& firstFailure);
  void runMaintenance(Date cutoff, std::int64_t maximumImageBytes);

  const std::filesystem::path root_;
  const StoreFactory makeStore_;

  // Guards `stores_`, `legacy_` and `maintenance_`; never held while a store works.
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ActivityStore>, std::less<>> stores_;
  std::shared_ptr<ActivityStore> legacy_;
  // Present exactly while a maintenance run is in flight.
  std::optional<std::shared_future<void>> maintenance_;
};

}  // namespace tallyvane
