#include "store/ActivityStore.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "foundation/AtomicFile.h"
#include "foundation/StrictJson.h"

namespace tallyvane {

namespace fs = std::filesystem;

namespace {

// Far above any record the store writes (screen text is cut to a few kilobytes); a larger file
// is damaged or not ours and is refused before it is read.
constexpr std::size_t maximumRecordBytes = 4 * 1024 * 1024;

constexpr std::string_view recordsFolder = "records";
constexpr std::string_view imagesFolder = "images";
constexpr std::string_view episodesFolder = "episodes";

std::string encode(const Json& json) {
  return StrictJson::dumpCompact(json);
}

// The entries of `folder` whose extension is exactly "json", in listing order. Leftover
// temporary files of an interrupted write are removed on the way: nobody else writes here.
std::vector<fs::path> jsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (path.extension() == ".json") {
      files.push_back(path);
    } else if (AtomicFile::isTemporaryName(name) && AtomicFile::isRegularFile(path)) {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  }
  if (error) {
    throw FileError::reading(error.value(), folder);
  }
  return files;
}

// Reads and decodes every file, spreading the work over a few threads for large folders. The
// outcome is as if the files were read one by one in order: the first failure in that order is
// the one thrown.
template <class Record, class Decode>
std::vector<Record> readAll(const std::vector<fs::path>& files, Decode decode) {
  std::vector<std::optional<Record>> records(files.size());
  std::vector<std::exception_ptr> failures(files.size());
  const auto work = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      try {
        records[i].emplace(decode(StrictJson::parse(AtomicFile::readFile(files[i], maximumRecordBytes))));
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  constexpr std::size_t filesPerThread = 512;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), files.size() / filesPerThread), 1, 8);
  if (threads == 1) {
    work(0, files.size());
  } else {
    std::vector<std::jthread> workers;
    const std::size_t chunk = (files.size() + threads - 1) / threads;
    for (std::size_t first = 0; first < files.size(); first += chunk) {
      workers.emplace_back(work, first, std::min(files.size(), first + chunk));
    }
  }
  std::vector<Record> result;
  result.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (failures[i]) {
      std::rethrow_exception(failures[i]);
    }
    result.push_back(std::move(*records[i]));
  }
  return result;
}

}  // namespace

ActivityStore::ActivityStore(fs::path root) : root_(std::move(root)) {
  for (const fs::path& folder :
       {root_, root_ / recordsFolder, root_ / imagesFolder, root_ / episodesFolder}) {
    AtomicFile::makePrivateFolder(folder);
  }
}

bool ActivityStore::isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

fs::path ActivityStore::recordPath(const Uuid& id) const {
  return root_ / recordsFolder / (id.string() + ".json");
}

fs::path ActivityStore::imagePath(std::string_view name) const {
  return root_ / imagesFolder / std::string(name);
}

// MARK: Observations

void ActivityStore::save(const Observation& observation) {
  const std::lock_guard lock(mutex_);
  saveLocked(observation);
}

std::string ActivityStore::saveImage(std::string_view jpeg, const Uuid& id) {
  const std::lock_guard lock(mutex_);
  return saveImageLocked(jpeg, id);
}

Observation ActivityStore::insertCapture(const Observation& observation,
                                         std::optional<std::string_view> jpeg) {
  const std::lock_guard lock(mutex_);
  Observation stored = observation;
  if (jpeg) {
    stored.screenshot = saveImageLocked(*jpeg, stored.id);
  }
  saveLocked(stored);
  return stored;
}

std::vector<Observation> ActivityStore::observations() {
  const std::lock_guard lock(mutex_);
  const ObservationCache& cache = observationsLocked();
  std::vector<Observation> result;
  result.reserve(cache.size());
  for (const Uuid& id : observationIDsNewestFirstLocked()) {
    result.push_back(cache.at(id));
  }
  return result;
}

bool ActivityStore::updateProcessing(const Observation& incoming) {
  const std::lock_guard lock(mutex_);
  ObservationCache& cache = observationsLocked();
  const auto found = cache.find(incoming.id);
  if (found == cache.end()) {
    return false;
  }
  if (found->second.processingRevision.value_or(0) != incoming.processingRevision.value_or(0)) {
    return false;
  }
  Observation updated = found->second;
  updated.classification = incoming.classification;
  updated.disposition = incoming.disposition;
  updated.failure = incoming.failure;
  updated.attempts = incoming.attempts;
  updated.nextAttempt = incoming.nextAttempt;
  saveLocked(updated);
  return true;
}

void ActivityStore::retryFailedClassifications() {
  const std::lock_guard lock(mutex_);
  const ObservationCache& cache = observationsLocked();
  for (const Uuid& id : observationIDsNewestFirstLocked()) {
    const Observation& stored = cache.at(id);
    if (stored.classification || !stored.failure || (stored.corrections && !stored.corrections->empty())) {
      continue;
    }
    Observation retried = stored;
    retried.attempts = 0;
    retried.nextAttempt.reset();
    retried.failure.reset();
    saveLocked(retried);
  }
}

void ActivityStore::reclassifyReview() {
  const std::lock_guard lock(mutex_);
  const ObservationCache& cache = observationsLocked();
  for (const Uuid& id : observationIDsNewestFirstLocked()) {
    const Observation& stored = cache.at(id);
    if (stored.disposition != TrackingDisposition::review || !stored.classification ||
        (stored.corrections && !stored.corrections->empty())) {
      continue;
    }
    Observation again = stored;
    if (!again.priorClassifications) {
      again.priorClassifications.emplace();
    }
    again.priorClassifications->push_back(*again.classification);
    again.classification.reset();
    again.failure.reset();
    again.nextAttempt.reset();
    again.attempts = 0;
    again.processingRevision = again.processingRevision.value_or(0) + 1;
    saveLocked(again);
  }
}

void ActivityStore::removeScreenshot(const Observation& observation) {
  const std::lock_guard lock(mutex_);
  removeScreenshotLocked(observation);
}

ActivityStore::ObservationCache& ActivityStore::observationsLocked() {
  if (cached_) {
    return *cached_;
  }
  const std::vector<fs::path> files = jsonFilesIn(root_ / recordsFolder);
  std::vector<Observation> loaded = readAll<Observation>(files, Observation::fromJson);

  // Two files holding one identifier can only come from outside meddling. Keep the one under the
  // identifier's own name, which later saves replace; failing that, the smallest name.
  ObservationCache cache;
  cache.reserve(loaded.size());
  std::unordered_map<Uuid, std::string> fileOf;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const Uuid id = loaded[i].id;
    const std::string name = files[i].filename().string();
    const auto [existing, inserted] = fileOf.try_emplace(id, name);
    if (!inserted) {
      const std::string own = id.string() + ".json";
      const bool keepNew = existing->second != own && (name == own || name < existing->second);
      if (!keepNew) {
        continue;
      }
      existing->second = name;
    }
    cache.insert_or_assign(id, std::move(loaded[i]));
  }
  cached_ = std::move(cache);
  return *cached_;
}

std::vector<Uuid> ActivityStore::observationIDsNewestFirstLocked() {
  const ObservationCache& cache = observationsLocked();
  std::vector<std::pair<Date, Uuid>> order;
  order.reserve(cache.size());
  for (const auto& [id, observation] : cache) {
    order.emplace_back(observation.start, id);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? b.first < a.first : a.second < b.second;
  });
  std::vector<Uuid> ids;
  ids.reserve(order.size());
  for (const auto& entry : order) {
    ids.push_back(entry.second);
  }
  return ids;
}

void ActivityStore::saveLocked(const Observation& observation) {
  if (observation.end < observation.start) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, recordPath(observation.id));
  }
  AtomicFile::write(recordPath(observation.id), encode(observation.toJson()));
  if (cached_) {
    cached_->insert_or_assign(observation.id, observation);
  }
}

std::string ActivityStore::saveImageLocked(std::string_view jpeg, const Uuid& id) {
  std::string name = id.string() + ".jpg";
  AtomicFile::write(imagePath(name), jpeg);
  return name;
}

void ActivityStore::removeScreenshotLocked(const Observation& observation) {
  if (!observation.screenshot || !isPlainFileName(*observation.screenshot)) {
    return;
  }
  // Only a regular file is ours to remove; a folder or link of that name is left alone.
  const fs::path path = imagePath(*observation.screenshot);
  if (!AtomicFile::isRegularFile(path)) {
    return;
  }
  try {
    AtomicFile::removeFile(path);
  } catch (const FileError& error) {
    if (error.code() != FileError::Code::fileNoSuchFile) {
      throw;
    }
  }
}

}  // namespace tallyvane
