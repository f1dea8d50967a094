#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "activity/Observation.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// The store of one account: its observations, their screenshots and its episodes, one file per
// record below `root`. Every public operation takes the store's one lock and runs whole before
// the next starts, in the order callers reach it, so a store behaves like a serial queue that
// owns all file input and output of its folder. Internal steps call the private `...Locked`
// helpers, never the public operations.
//
// Layout below `root`: records/<ID>.json (one observation each), images/<ID>.jpg (a kept
// screenshot), episodes/<ID>.json (one episode each), plus the deletion and sync bookkeeping
// files beside them. Identifiers are written in upper case. Every file is replaced atomically
// with mode 0600; the folders have mode 0700.
//
// Failures are thrown: FileError for file failures and for refused input, JsonFormatError for a
// record that does not decode.
class ActivityStore {
 public:
  // Creates `root`, records/, images/ and episodes/ (missing parents too) and sets mode 0700 on
  // each; a symbolic link or a file in place of one of them is refused.
  explicit ActivityStore(std::filesystem::path root);
  virtual ~ActivityStore() = default;

  ActivityStore(const ActivityStore&) = delete;
  ActivityStore& operator=(const ActivityStore&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Writes the observation's record, replacing an older one. An observation that ends before it
  // starts is refused with `fileWriteInvalidFileName` and nothing is written.
  virtual void save(const Observation& observation);
  // Writes a screenshot as images/<ID>.jpg and gives that file name back.
  virtual std::string saveImage(std::string_view jpeg, const Uuid& id);
  // Stores a new capture: the screenshot first (when given, naming it in the record), then the
  // record. Gives the observation as stored.
  virtual Observation insertCapture(const Observation& observation, std::optional<std::string_view> jpeg);
  // All observations, latest start first (equal starts by identifier). The records are read from
  // disk once; one record that cannot be read or decoded fails every load until it is gone.
  virtual std::vector<Observation> observations();
  // Applies a classification outcome (classification, disposition, failure, attempts, next
  // attempt) to the stored observation of the same identifier, unless the stored processing
  // revision moved on meanwhile. False when nothing was applied.
  virtual bool updateProcessing(const Observation& incoming);
  // Makes failed classifications due again (those without corrections).
  virtual void retryFailedClassifications();
  // Sends every classified review observation without corrections back to classification,
  // keeping its old classification in `priorClassifications` under a new processing revision.
  virtual void reclassifyReview();
  // Removes the observation's screenshot file, if it names a plain file name in images/ that is
  // a regular file. A missing file is no error. The observation itself is not changed.
  virtual void removeScreenshot(const Observation& observation);

  // A screenshot name is only ever looked up inside images/, and only when it is a plain file
  // name: not empty, no "/" or NUL byte, and neither "." nor "..".
  static bool isPlainFileName(std::string_view name);

 private:
  using ObservationCache = std::unordered_map<Uuid, Observation>;

  std::filesystem::path recordPath(const Uuid& id) const;
  std::filesystem::path imagePath(std::string_view name) const;

  ObservationCache& observationsLocked();
  // Identifiers of the stored observations, latest start first (equal starts by identifier).
  std::vector<Uuid> observationIDsNewestFirstLocked();
  void saveLocked(const Observation& observation);
  std::string saveImageLocked(std::string_view jpeg, const Uuid& id);
  void removeScreenshotLocked(const Observation& observation);

  std::mutex mutex_;
  const std::filesystem::path root_;
  // Absent until the first load succeeds; afterwards exactly what this store last read or wrote.
  std::optional<ObservationCache> cached_;
};

}  // namespace tallyvane
