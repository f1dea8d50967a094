#include "store/ActivityStore.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <thread>
#include <unordered_set>
#include <utility>

#include "activity/ActivityEpisodePolicy.h"
#include "activity/HeldTime.h"
#include "evidence/ActivitySummaryRequest.h"
#include "foundation/AtomicFile.h"
#include "foundation/Files.h"
#include "foundation/Iso8601.h"
#include "foundation/Sha256.h"
#include "foundation/StrictJson.h"
#include "foundation/Text.h"
#include "store/ActivityStoreFiles.h"
#include "store/ObservationProbe.h"
#include "store/ResidentClassifications.h"

namespace tallyvane {

namespace fs = std::filesystem;

namespace {

// Far above any record the store writes (screen text is cut to a few kilobytes); a larger file
// is damaged or not ours and is refused before it is read.
constexpr std::size_t maximumRecordBytes = 4 * 1024 * 1024;

constexpr std::string_view recordsFolder = "records";
constexpr std::string_view episodesFolder = "episodes";

std::string encode(const Json& json) {
  return StrictJson::dumpCompact(json);
}

// The entries of `folder` whose extension is exactly "json", in listing order. Leftover
// temporary files are removed on the way.
std::vector<fs::path> jsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    if (path.extension() == ".json") {
      files.push_back(path);
    } else {
      Files::removeIfTemporary(path);
    }
  }
  if (error) {
    throw FileError::reading(error.value(), folder);
  }
  return files;
}

// Whether a failure to read or decode one file shows that the file is damaged, so it is set aside
// and the load goes on: its bytes were read and do not decode, or the entry is plainly not a
// record of ours (not a regular file, a link, or larger than any record). A file that could not be
// opened or read (permission, an input/output error, a shortage of resources, a file gone
// meanwhile) is not known to be damaged: that fails the load, and the next load tries again.
bool isDamage(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const JsonFormatError&) {
    return true;
  } catch (const FileError& error) {
    return error.code() == FileError::Code::fileReadCorruptFile ||
           error.code() == FileError::Code::fileReadTooLarge;
  } catch (...) {
    return false;
  }
}

// A stored observation whose times no capture can give is damaged: see
// `Observation::hasPlausibleTimes`.
Observation decodeObservation(const Json& json) {
  Observation observation = Observation::fromJson(json);
  if (!observation.hasPlausibleTimes()) {
    throw JsonFormatError("observation times out of range");
  }
  return observation;
}

// The observation as the cache keeps it: a week of screen text would be most of the store's
// memory, and a week of answers with their probabilities most of the rest, so both stay in the
// records until a request reads them; the cache keeps the resident form of the answer.
Observation asResident(Observation observation, ResidentClassifications& classifications) {
  if (!observation.text.empty()) {
    observation.textInRecord = true;
    std::string().swap(observation.text);
  }
  if (observation.classification || observation.priorClassifications) {
    observation.classificationInRecord = true;
    observation.priorClassifications.reset();
    if (observation.classification) {
      observation.classification = classifications.of(*observation.classification);
    }
  }
  return observation;
}

// What reading one file gave: its record, or the failure to rethrow at its turn.
template <class Record>
struct ReadOutcome {
  std::optional<Record> record;
  std::exception_ptr failure;

  Record take() {
    if (failure) {
      std::rethrow_exception(failure);
    }
    return std::move(*record);
  }
};

// Reads and decodes every file, spreading the work over a few threads for large folders. The
// caller walks the outcomes in order, so the first failure it meets is the one a reading one by
// one would have met.
template <class Record, class Decode>
std::vector<ReadOutcome<Record>> readAll(const std::vector<fs::path>& files, Decode decode) {
  std::vector<ReadOutcome<Record>> outcomes(files.size());
  const auto work = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      try {
        outcomes[i].record.emplace(
            decode(StrictJson::parse(AtomicFile::readFile(files[i], maximumRecordBytes))));
      } catch (...) {
        outcomes[i].failure = std::current_exception();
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
  return outcomes;
}

bool isRevision(std::string_view revision) {
  return Sha256::isHex(revision);
}

bool isDue(const ActivityEpisode& episode, Date now) {
  return !episode.nextAttempt || *episode.nextAttempt <= now;
}

// Title, summary and model as the summary side checks them, and the references an episode can
// vouch for.
bool isAcceptable(const ActivityEpisodeResult& result, const ActivityEpisode& episode) {
  const auto fits = [](const std::string& text, std::size_t limit) {
    return !Text::trimmingWhitespaceAndNewlines(text).empty() && Text::characterCount(text) <= limit;
  };
  if (!fits(result.title, ActivityEpisodePolicy::maximumTitleCharacters) ||
      !fits(result.summary, ActivityEpisodePolicy::maximumSummaryCharacters)) {
    return false;
  }
  if (result.model.empty() ||
      Text::characterCount(result.model) > ActivityEpisodePolicy::maximumModelCharacters) {
    return false;
  }
  if (result.promptVersion != ActivitySummaryRequest::promptVersion || result.inputTokens < 0 ||
      result.outputTokens < 0) {
    return false;
  }
  const std::vector<Uuid>& referenced = result.referencedObservationIDs;
  if (referenced.empty() || referenced.size() > ActivityEpisodePolicy::maximumReferencedObservations) {
    return false;
  }
  const std::vector<Uuid> held = episode.observationIDs();
  const std::unordered_set<Uuid> heldSet(held.begin(), held.end());
  std::unordered_set<Uuid> seen;
  for (const Uuid& id : referenced) {
    if (!seen.insert(id).second || !heldSet.contains(id)) {
      return false;
    }
  }
  return true;
}

// Store order: start ascending, equal starts by identifier text ascending (the identifier's
// bytes order the same way as its upper-case text).
bool precedes(const ActivityEpisode& a, const ActivityEpisode& b) {
  const Date startA = a.start();
  const Date startB = b.start();
  return startA != startB ? startA < startB : a.id < b.id;
}

// The order in which reconciliation takes observations.
bool reconcileOrder(const Observation* x, const Observation* y) {
  return x->id.words() != y->id.words() ? x->id.words() < y->id.words() : x->start < y->start;
}

}  // namespace

ActivityStore::ActivityStore(fs::path root, UuidGenerator newEpisodeID)
    : root_(std::move(root)), newEpisodeID_(std::move(newEpisodeID)) {
  for (const fs::path& folder :
       {root_, root_ / recordsFolder, root_ / ActivityStoreFiles::imagesFolder, root_ / episodesFolder}) {
    AtomicFile::makePrivateFolder(folder);
  }
  // Records and episodes are swept as they load; the bookkeeping files and the screenshots are
  // written here.
  for (const fs::path& folder : {root_, root_ / ActivityStoreFiles::imagesFolder}) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      Files::removeIfTemporary(it->path());
    }
  }
}

void ActivityStore::setAsideLocked(const fs::path& file) {
  const fs::path folder = root_ / ActivityStoreFiles::damagedFolder;
  AtomicFile::makePrivateFolder(folder);
  const std::string name = file.filename().string();
  for (int attempt = 0;; ++attempt) {
    const fs::path target = folder / (attempt == 0 ? name : name + "." + std::to_string(attempt));
    // Never over a file set aside earlier.
    int result = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
      // A file system without that flag: a hard link refuses an existing name just the same.
      result = ::link(file.c_str(), target.c_str());
      if (result == 0 && ::unlink(file.c_str()) != 0) {
        throw FileError::writing(errno, file);
      }
    }
    if (result == 0) {
      return;
    }
    if (errno != EEXIST || attempt >= 1000) {
      throw FileError::writing(errno, file);
    }
  }
}

// A write can fail after the new file took its place (the folder's flush, say): the writers below
// forget what was loaded so that the next operation reads the disk again instead of working from a
// view that the disk no longer matches.
void ActivityStore::forgetLoadedLocked() {
  cached_.reset();
  syncItems_.clear();
  residentClassifications_.clear();
  recordFileOf_.clear();
  newestFirst_.reset();
  cachedEpisodes_.reset();
  orderedEpisodes_.reset();
  unheld_.reset();
  unheldRecheck_.clear();
}

void ActivityStore::writeLocked(const fs::path& path, std::string_view bytes) {
  try {
    AtomicFile::write(path, bytes);
  } catch (...) {
    forgetLoadedLocked();
    throw;
  }
}

void ActivityStore::writeAllLocked(const fs::path& folder,
                                   const std::vector<AtomicFile::NamedContent>& files) {
  try {
    AtomicFile::writeAll(folder, files);
  } catch (...) {
    forgetLoadedLocked();
    throw;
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
  return root_ / ActivityStoreFiles::imagesFolder / std::string(name);
}

// Observations

void ActivityStore::save(const Observation& observation) {
  const std::lock_guard lock(mutex_);
  saveLocked(observation);
}

std::string ActivityStore::saveImage(std::string_view jpeg, const Uuid& id) {
  const std::lock_guard lock(mutex_);
  return saveImageLocked(jpeg, id);
}

std::vector<Observation> ActivityStore::withScreenText(const std::vector<Uuid>& ids) {
  const std::lock_guard lock(mutex_);
  const ObservationCache& cache = observationsLocked();
  std::vector<Observation> result;
  std::unordered_set<Uuid> seen;
  for (const Uuid& id : ids) {
    const auto found = cache.find(id);
    if (found != cache.end() && seen.insert(id).second) {
      result.push_back(withScreenTextLocked(*found->second));
    }
  }
  return result;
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

ObservationList ActivityStore::observations() {
  const std::lock_guard lock(mutex_);
  return newestFirstLocked();
}

bool ActivityStore::updateProcessing(const Observation& incoming) {
  const std::lock_guard lock(mutex_);
  ObservationCache& cache = observationsLocked();
  const auto found = cache.find(incoming.id);
  if (found == cache.end()) {
    return false;
  }
  if (found->second->processingRevision.value_or(0) != incoming.processingRevision.value_or(0)) {
    return false;
  }
  Observation updated = *found->second;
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
  const ObservationList ordered = newestFirstLocked();
  std::vector<Observation> changed;
  for (const Observation& stored : ordered) {
    if (stored.classification || !stored.failure || (stored.corrections && !stored.corrections->empty())) {
      continue;
    }
    Observation retried = stored;
    retried.attempts = 0;
    retried.nextAttempt.reset();
    retried.failure.reset();
    changed.push_back(std::move(retried));
  }
  saveAllLocked(changed);
}

void ActivityStore::reclassifyReview() {
  const std::lock_guard lock(mutex_);
  const ObservationList ordered = newestFirstLocked();
  std::vector<Observation> changed;
  for (const Observation& stored : ordered) {
    if (stored.disposition != TrackingDisposition::review || !stored.classification ||
        (stored.corrections && !stored.corrections->empty())) {
      continue;
    }
    // The whole record: its answer joins the earlier ones as it was given.
    Observation again = withScreenTextLocked(stored);
    if (!again.priorClassifications) {
      again.priorClassifications.emplace();
    }
    again.priorClassifications->push_back(*again.classification);
    again.classification.reset();
    again.failure.reset();
    again.nextAttempt.reset();
    again.attempts = 0;
    again.processingRevision = again.processingRevision.value_or(0) + 1;
    changed.push_back(std::move(again));
  }
  saveAllLocked(changed);
}

void ActivityStore::removeScreenshot(const Observation& observation) {
  const std::lock_guard lock(mutex_);
  removeScreenshotLocked(observation);
}

ActivityStore::ObservationCache& ActivityStore::observationsLocked() {
  if (!cached_) {
    loadObservationsLocked();
    // Decoding a week of records leaves tens of megabytes of parsed documents, screen text and
    // answers freed between the records kept, once the load's own lists are gone too; hand those
    // pages back rather than hold them for the life of the store.
    ::malloc_trim(0);
  }
  return *cached_;
}

void ActivityStore::loadObservationsLocked() {
  const std::vector<fs::path> listed = jsonFilesIn(root_ / recordsFolder);
  // Each decoding thread makes the resident copies of its records itself, one after the other
  // between the parsed records it frees, which later records' parsing fills again: its heap ends
  // up holding little but those copies. Copies made here instead leave each decoding thread's heap
  // grown to hold its decoded records until then, and that heap's top is not given back when they go.
  std::vector<ReadOutcome<std::shared_ptr<const Observation>>> outcomes =
      readAll<std::shared_ptr<const Observation>>(listed, [this](const Json& json) {
        return std::make_shared<const Observation>(
            asResident(decodeObservation(json), residentClassifications_));
      });

  // The file each identifier is kept from. Two files holding one identifier can only come from
  // outside meddling: keep the one under the identifier's own name, which later saves replace;
  // failing that, the smallest name.
  std::unordered_map<Uuid, std::size_t> keptFile;
  keptFile.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (outcomes[i].failure) {
      if (!isDamage(outcomes[i].failure)) {
        std::rethrow_exception(outcomes[i].failure);
      }
      setAsideLocked(listed[i]);
      continue;
    }
    const Uuid id = (*outcomes[i].record)->id;
    const auto [existing, inserted] = keptFile.try_emplace(id, i);
    if (!inserted) {
      const std::string own = id.string() + ".json";
      const std::string name = listed[i].filename().string();
      const std::string kept = listed[existing->second].filename().string();
      if (kept != own && (name == own || name < kept)) {
        existing->second = i;
      }
    }
  }

  ObservationCache cache;
  cache.reserve(keptFile.size());
  std::unordered_map<Uuid, fs::path> oddlyNamed;
  for (const auto& [id, file] : keptFile) {
    cache.emplace(id, std::move(*outcomes[file].record));
    if (listed[file].filename().string() != id.string() + ".json") {
      oddlyNamed.emplace(id, listed[file]);
    }
  }
  cached_ = std::move(cache);
  syncItems_.clear();
  unheld_.reset();
  unheldRecheck_.clear();
  recordFileOf_ = std::move(oddlyNamed);
  newestFirst_.reset();
}

namespace {

bool newerFirst(const Observation& a, const Observation& b) {
  return a.start != b.start ? b.start < a.start : a.id < b.id;
}

}  // namespace

ObservationList ActivityStore::newestFirstLocked() {
  return newestFirst_.list(observationsLocked(), newerFirst, [](ObservationList::Elements& all) {
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return newerFirst(*a, *b); });
  });
}

void ActivityStore::cacheLocked(const Observation& observation) {
  if (cached_) {
    std::shared_ptr<const Observation>& slot = (*cached_)[observation.id];
    std::shared_ptr<const Observation> previous = std::exchange(
        slot, std::make_shared<const Observation>(asResident(observation, residentClassifications_)));
    syncItems_.observationChanged(observation.id);
    heldTimeChangedLocked(observation.id);
    newestFirst_.changed(observation.id, std::move(previous));
    // Written under its own name, which the next load prefers.
    recordFileOf_.erase(observation.id);
  }
}

Observation ActivityStore::storedRecordLocked(const Uuid& id) {
  const auto odd = recordFileOf_.find(id);
  const fs::path path = odd != recordFileOf_.end() ? odd->second : recordPath(id);
  Observation stored = decodeObservation(StrictJson::parse(AtomicFile::readFile(path, maximumRecordBytes)));
  if (stored.id != id) {
    throw JsonFormatError("observation record holds another identifier");
  }
  return stored;
}

Observation ActivityStore::withScreenTextLocked(const Observation& cached) {
  if (!cached.textInRecord && !cached.classificationInRecord) {
    return cached;
  }
  Observation stored = storedRecordLocked(cached.id);
  Observation result = cached;
  if (cached.textInRecord) {
    result.text = std::move(stored.text);
    result.textInRecord = false;
  }
  if (cached.classificationInRecord) {
    result.classification = std::move(stored.classification);
    result.priorClassifications = std::move(stored.priorClassifications);
    result.classificationInRecord = false;
  }
  return result;
}

void ActivityStore::saveLocked(const Observation& observation) {
  if (!observation.hasPlausibleTimes()) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, recordPath(observation.id));
  }
  writeLocked(recordPath(observation.id), encodeRecordLocked(observation));
  cacheLocked(observation);
}

std::string ActivityStore::encodeRecordLocked(const Observation& observation) {
  if (!observation.textInRecord && !observation.classificationInRecord) {
    return encode(observation.toJson());
  }
  Observation stored = storedRecordLocked(observation.id);
  Observation whole = observation;
  if (observation.textInRecord) {
    whole.text = std::move(stored.text);
    whole.textInRecord = false;
  }
  if (observation.classificationInRecord) {
    // A copy that still holds the resident form keeps the record's whole answer; a new answer, or
    // none, replaces it. Earlier answers are only ever added to a whole copy.
    if (observation.classification && stored.classification &&
        *observation.classification == Observation::residentForm(*stored.classification)) {
      whole.classification = std::move(stored.classification);
    }
    if (!observation.priorClassifications) {
      whole.priorClassifications = std::move(stored.priorClassifications);
    }
    whole.classificationInRecord = false;
  }
  return encode(whole.toJson());
}

void ActivityStore::saveAllLocked(const std::vector<Observation>& observations) {
  std::vector<AtomicFile::NamedContent> files;
  files.reserve(observations.size());
  for (const Observation& observation : observations) {
    if (!observation.hasPlausibleTimes()) {
      throw FileError(FileError::Code::fileWriteInvalidFileName, recordPath(observation.id));
    }
    files.push_back({observation.id.string() + ".json", encodeRecordLocked(observation)});
  }
  writeAllLocked(root_ / recordsFolder, files);
  for (const Observation& observation : observations) {
    cacheLocked(observation);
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

// Episodes

EpisodeList ActivityStore::episodes() {
  const std::lock_guard lock(mutex_);
  return episodesLocked();
}

void ActivityStore::reconcileEpisodes(Date now, bool closing, const Calendar& calendar) {
  const std::lock_guard lock(mutex_);
  reconcileEpisodesLocked(now, closing, calendar);
}

ActivityStore::Snapshot ActivityStore::refreshSnapshot(Date now, bool closing, const Calendar& calendar) {
  const std::lock_guard lock(mutex_);
  reconcileEpisodesLocked(now, closing, calendar);
  ObservationList observations(newestFirstLocked());
  Snapshot snapshot{episodesLocked(), std::move(observations)};
  // Reconciling copies the week's episodes and indexes their slices, a few megabytes freed again
  // at once. The pages freed inside a thread's allocator pool stay resident until trimmed, and a
  // refresh comes every quarter minute while Auto Track runs: hand them back (well under a
  // millisecond) rather than hold them between refreshes.
  ::malloc_trim(0);
  return snapshot;
}

void ActivityStore::reconcileEpisodesLocked(Date now, bool closing, const Calendar& calendar) {
  // Our own reference keeps the ordered list alive while the saves below replace the store's.
  const EpisodeList current = orderedEpisodesLocked();
  const std::vector<DeletedActivityEpisode> deletedRecords = deletedEpisodesLocked();
  std::vector<ActivityEpisode> deleted;
  for (const DeletedActivityEpisode& record : deletedRecords) {
    // The deleted time stays held, so it is not gathered into a new episode.
    deleted.push_back(ActivityEpisode::make(record.id, record.intervals, ActivityEpisodeState::queued));
  }
  std::vector<const ActivityEpisode*> holding;
  holding.reserve(current.size() + deleted.size());
  for (const ActivityEpisode& episode : current) {
    holding.push_back(&episode);
  }
  for (const ActivityEpisode& episode : deleted) {
    holding.push_back(&episode);
  }
  const std::unordered_set<Uuid>& unheld = unheldLocked(holding, deletedRecords);
  // The policy only gathers time that no episode holds yet, and only time it may place
  // (`ActivityEpisodePolicy::takesTimeOf`): the other observations cannot change its result.
  const ObservationCache& records = observationsLocked();
  std::vector<const Observation*> taking;
  for (const Uuid& id : unheld) {
    if (const auto found = records.find(id);
        found != records.end() && ActivityEpisodePolicy::takesTimeOf(*found->second)) {
      taking.push_back(found->second.get());
    }
  }
  std::sort(taking.begin(), taking.end(), reconcileOrder);
  std::vector<Observation> observations;
  observations.reserve(taking.size());
  for (const Observation* observation : taking) {
    observations.push_back(*observation);
  }

  // The policy changes only collecting episodes and places only time no episode holds, which the
  // slices of other observations do not touch: the other episodes of the week would come back
  // unchanged. Leaving them out keeps the result and spares copying and comparing the week.
  const ObservationProbe unheldProbe(unheld);
  const auto concerned = [&](const ActivityEpisode& episode) {
    return episode.state == ActivityEpisodeState::collecting || unheldProbe.holdsAny(episode.intervals);
  };
  std::unordered_map<Uuid, const ActivityEpisode*> stored;
  std::vector<ActivityEpisode> input;
  for (const ActivityEpisode& episode : current) {
    if (concerned(episode)) {
      stored.emplace(episode.id, &episode);
      input.push_back(episode);
    }
  }
  std::unordered_set<Uuid> deletedIDs;
  for (ActivityEpisode& episode : deleted) {
    deletedIDs.insert(episode.id);
    if (concerned(episode)) {
      input.push_back(std::move(episode));
    }
  }
  std::vector<ActivityEpisode> result =
      ActivityEpisodePolicy::reconcile(std::move(input), observations, now, closing, calendar, newEpisodeID_);
  std::erase_if(result, [&](const ActivityEpisode& episode) {
    if (deletedIDs.contains(episode.id)) {
      return true;
    }
    const auto found = stored.find(episode.id);
    return found != stored.end() && *found->second == episode;
  });
  saveEpisodesLocked(result);
}

const std::unordered_set<Uuid>& ActivityStore::unheldLocked(
    const std::vector<const ActivityEpisode*>& holding, const std::vector<DeletedActivityEpisode>& deleted) {
  const ObservationCache& stored = observationsLocked();
  const auto holdsAll = [](const HeldTime& held, const Observation& observation) {
    return held.holdsAll(observation.id, {observation.start, observation.end});
  };
  if (!unheld_ || unheldDeleted_ != deleted) {
    const HeldTime held(holding);
    unheld_.emplace();
    for (const auto& [id, observation] : stored) {
      if (!holdsAll(held, *observation)) {
        unheld_->insert(id);
      }
    }
  } else if (!unheldRecheck_.empty()) {
    // Looking up every observation of the week was most of a refresh, and indexing every slice of
    // the week much of the rest; a tick changes a few observations, held by an episode or two.
    const ObservationProbe recheck(unheldRecheck_);
    std::vector<const ActivityEpisode*> touching;
    for (const ActivityEpisode* episode : holding) {
      if (recheck.holdsAny(episode->intervals)) {
        touching.push_back(episode);
      }
    }
    const HeldTime held(touching);
    for (const Uuid& id : unheldRecheck_) {
      if (const auto found = stored.find(id); found != stored.end() && !holdsAll(held, *found->second)) {
        unheld_->insert(id);
      } else {
        unheld_->erase(id);
      }
    }
  }
  unheldRecheck_.clear();
  unheldDeleted_ = deleted;
  return *unheld_;
}

void ActivityStore::heldTimeChangedLocked(const Uuid& observationID) {
  if (unheld_) {
    unheldRecheck_.insert(observationID);
  }
}

void ActivityStore::heldTimeChangedLocked(const ActivityEpisode& episode) {
  for (const ActivityEpisodeInterval& slice : episode.intervals) {
    heldTimeChangedLocked(slice.observationID);
  }
}

void ActivityStore::cacheEpisodeLocked(const ActivityEpisode& episode) {
  std::shared_ptr<const ActivityEpisode>& slot = (*cachedEpisodes_)[episode.id];
  if (slot) {
    heldTimeChangedLocked(*slot);
  }
  orderedEpisodes_.changed(episode.id, std::exchange(slot, std::make_shared<const ActivityEpisode>(episode)));
  heldTimeChangedLocked(episode);
}

std::optional<ActivityEpisode> ActivityStore::nextEpisode(Date now) {
  const std::lock_guard lock(mutex_);
  // Only the observations of due episodes are looked at: looking at every record of the week to
  // find those still awaiting an answer cost most of this call at every tick.
  const ObservationCache& stored = observationsLocked();
  const auto awaits = [&](const Uuid& id) {
    const auto found = stored.find(id);
    return found != stored.end() && found->second->awaitsClassification();
  };
  const EpisodeList ordered = orderedEpisodesLocked();
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    if (it->state != ActivityEpisodeState::queued || !isDue(*it, now)) {
      continue;
    }
    const std::vector<Uuid> held = it->observationIDs();
    if (std::none_of(held.begin(), held.end(), awaits)) {
      return *it;
    }
  }
  return std::nullopt;
}

bool ActivityStore::beginEpisode(const Uuid& id, std::string_view revision, Date now) {
  const std::lock_guard lock(mutex_);
  const EpisodeCache& cache = episodeCacheLocked();
  if (!isRevision(revision)) {
    return false;
  }
  const auto found = cache.find(id);
  if (found == cache.end() || found->second->state != ActivityEpisodeState::queued ||
      !isDue(*found->second, now)) {
    return false;
  }
  ActivityEpisode episode = *found->second;
  episode.state = ActivityEpisodeState::generating;
  episode.revision = std::string(revision);
  episode.attempts = episode.attempts < ActivityEpisodePolicy::maximumAttempts ? episode.attempts + 1 : 1;
  episode.nextAttempt.reset();
  saveEpisodeLocked(episode);
  return true;
}

bool ActivityStore::completeEpisode(const Uuid& id, std::string_view revision,
                                    const ActivityEpisodeResult& result) {
  const std::lock_guard lock(mutex_);
  episodeCacheLocked();
  const ActivityEpisode* generating = generatingEpisodeLocked(id, revision);
  if (!generating || !isAcceptable(result, *generating)) {
    return false;
  }
  ActivityEpisode episode = *generating;
  episode.state = ActivityEpisodeState::complete;
  episode.result = result;
  episode.nextAttempt.reset();
  episode.retryKind.reset();
  saveEpisodeLocked(episode);
  return true;
}

bool ActivityStore::deferEpisode(const Uuid& id, std::string_view revision, Date now,
                                 std::optional<double> retryAfter, ActivityEpisodeRetryKind retryKind) {
  const std::lock_guard lock(mutex_);
  episodeCacheLocked();
  const ActivityEpisode* generating = generatingEpisodeLocked(id, revision);
  if (!generating) {
    return false;
  }
  ActivityEpisode episode = *generating;
  episode.state = ActivityEpisodeState::queued;
  episode.retryKind = retryKind;
  episode.nextAttempt = now + ActivityEpisodePolicy::deferralDelay(episode.attempts, retryKind, retryAfter);
  if (retryKind != ActivityEpisodeRetryKind::processing) {
    // A lost connection or an unavailable service is not the episode's fault: the attempt does
    // not count.
    episode.attempts = std::max<std::int64_t>(episode.attempts - 1, 0);
  }
  saveEpisodeLocked(episode);
  return true;
}

void ActivityStore::retryDeferredEpisodesAfterConnection(Date now, bool includeLegacy) {
  const std::lock_guard lock(mutex_);
  const EpisodeList ordered = orderedEpisodesLocked();
  std::vector<ActivityEpisode> changed;
  for (const ActivityEpisode& stored : ordered) {
    if (stored.state != ActivityEpisodeState::queued || !stored.nextAttempt || *stored.nextAttempt <= now) {
      continue;
    }
    ActivityEpisode episode = stored;
    if (stored.retryKind == ActivityEpisodeRetryKind::transport) {
      episode.nextAttempt.reset();
      episode.retryKind = ActivityEpisodeRetryKind::processing;
    } else if (!stored.retryKind && includeLegacy &&
               stored.attempts >= ActivityEpisodePolicy::maximumAttempts) {
      episode.nextAttempt.reset();
      episode.attempts = 0;
      episode.retryKind = ActivityEpisodeRetryKind::processing;
    } else {
      continue;
    }
    changed.push_back(std::move(episode));
  }
  saveEpisodesLocked(changed);
}

fs::path ActivityStore::episodePath(const Uuid& id) const {
  return root_ / episodesFolder / (id.string() + ".json");
}

std::vector<DeletedActivityEpisode> ActivityStore::deletedEpisodesLocked() const {
  return ActivityStoreFiles::readList<DeletedActivityEpisode>(
      bookkeeping_, root_ / ActivityStoreFiles::deletedEpisodesFile, DeletedActivityEpisode::fromJson);
}

EpisodeList ActivityStore::episodesLocked() {
  return orderedEpisodesLocked();
}

ActivityStore::EpisodeCache& ActivityStore::episodeCacheLocked() {
  const std::vector<DeletedActivityEpisode> deleted = deletedEpisodesLocked();
  if (!cachedEpisodes_) {
    std::vector<Uuid> setAside;
    EpisodeCache loaded = loadEpisodesLocked(deleted, setAside);
    const std::vector<ActivityEpisode> rebuilt = rebuiltFromOutboxLocked(loaded, deleted, setAside);
    std::vector<ActivityEpisode> interrupted;
    for (const auto& [id, stored] : loaded) {
      // An attempt cut short by the end of the last run is queued again, due at once.
      if (stored->state == ActivityEpisodeState::generating) {
        ActivityEpisode episode = *stored;
        episode.state = ActivityEpisodeState::queued;
        episode.nextAttempt.reset();
        interrupted.push_back(std::move(episode));
      }
    }
    cachedEpisodes_ = std::move(loaded);
    orderedEpisodes_.reset();
    unheld_.reset();
    unheldRecheck_.clear();
    std::sort(interrupted.begin(), interrupted.end(), precedes);
    saveEpisodesLocked(interrupted);
    saveEpisodesLocked(rebuilt);
  }
  for (const DeletedActivityEpisode& record : deleted) {
    eraseEpisodeLocked(record.id);
  }
  return *cachedEpisodes_;
}

EpisodeList ActivityStore::orderedEpisodesLocked() {
  const auto earlierFirst = [](const ActivityEpisode& a, const ActivityEpisode& b) {
    const Date x = a.start();
    const Date y = b.start();
    return x != y ? x < y : a.id < b.id;
  };
  return orderedEpisodes_.list(episodeCacheLocked(), earlierFirst, [](EpisodeList::Elements& all) {
    // Each episode's start is computed once, not at every comparison.
    std::vector<std::pair<Date, std::shared_ptr<const ActivityEpisode>>> order;
    order.reserve(all.size());
    for (std::shared_ptr<const ActivityEpisode>& episode : all) {
      const Date start = episode->start();
      order.emplace_back(start, std::move(episode));
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
      all[i] = std::move(order[i].second);
    }
  });
}

void ActivityStore::eraseEpisodeLocked(const Uuid& id) {
  if (!cachedEpisodes_) {
    return;
  }
  if (const auto found = cachedEpisodes_->find(id); found != cachedEpisodes_->end()) {
    heldTimeChangedLocked(*found->second);
    orderedEpisodes_.changed(id, found->second);
    cachedEpisodes_->erase(found);
  }
}

ActivityStore::EpisodeCache ActivityStore::loadEpisodesLocked(
    const std::vector<DeletedActivityEpisode>& deleted, std::vector<Uuid>& setAside) {
  const auto setAsideEpisode = [&](const fs::path& file) {
    setAsideLocked(file);
    if (const std::optional<Uuid> named = Uuid::parse(file.stem().string())) {
      setAside.push_back(*named);
    }
  };
  std::unordered_set<Uuid> deletedIDs;
  for (const DeletedActivityEpisode& record : deleted) {
    deletedIDs.insert(record.id);
  }
  const std::vector<fs::path> files = jsonFilesIn(root_ / episodesFolder);
  std::vector<fs::path> toRead;
  std::vector<bool> isDeleted(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<Uuid> named = Uuid::parse(files[i].stem().string());
    isDeleted[i] = named && deletedIDs.contains(*named);
    if (!isDeleted[i]) {
      toRead.push_back(files[i]);
    }
  }
  std::vector<ReadOutcome<ActivityEpisode>> outcomes =
      readAll<ActivityEpisode>(toRead, ActivityEpisode::fromJson);

  // Walk in listing order so that removals and failures happen as a one-by-one reading would.
  EpisodeCache cache;
  cache.reserve(outcomes.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (isDeleted[i]) {
      AtomicFile::removeFile(files[i]);
      continue;
    }
    ReadOutcome<ActivityEpisode>& outcome = outcomes[next++];
    if (outcome.failure && isDamage(outcome.failure)) {
      setAsideEpisode(files[i]);
      continue;
    }
    ActivityEpisode episode = outcome.take();
    const bool wellFormed =
        !episode.intervals.empty() &&
        std::all_of(episode.intervals.begin(), episode.intervals.end(),
                    [](const ActivityEpisodeInterval& interval) { return interval.end > interval.start; }) &&
        files[i].stem() == episode.id.string();
    if (!wellFormed) {
      setAsideEpisode(files[i]);
      continue;
    }
    const Uuid id = episode.id;
    cache.insert_or_assign(id, std::make_shared<const ActivityEpisode>(std::move(episode)));
  }
  return cache;
}

std::vector<ActivityEpisode> ActivityStore::rebuiltFromOutboxLocked(
    const EpisodeCache& loaded, const std::vector<DeletedActivityEpisode>& deleted,
    const std::vector<Uuid>& setAside) {
  if (setAside.empty()) {
    return {};
  }
  const std::unordered_set<Uuid> damaged(setAside.begin(), setAside.end());
  std::vector<ActivityEpisodeSyncItem> items = syncOutboxLocked();
  std::erase_if(items, [&](const ActivityEpisodeSyncItem& item) {
    return !damaged.contains(item.episodeId()) || loaded.contains(item.episodeId());
  });
  if (items.empty()) {
    return {};
  }
  // Time that other episodes or deletion records hold stays theirs.
  std::vector<ActivityEpisode> holding;
  for (const auto& [id, episode] : loaded) {
    holding.push_back(*episode);
  }
  for (const DeletedActivityEpisode& record : deleted) {
    holding.push_back(ActivityEpisode::make(record.id, record.intervals, ActivityEpisodeState::queued));
  }
  const ObservationList stored = observationListLocked();
  std::vector<ActivityEpisode> rebuilt;
  for (const ActivityEpisodeSyncItem& item : items) {
    const std::optional<Date> start = Iso8601::parse(item.start());
    const std::optional<Date> end = Iso8601::parse(item.end());
    if (!start || !end || !(*end > *start)) {
      continue;
    }
    // The item's times are cut to milliseconds: a millisecond more on each side keeps the
    // episode's first and last observation whole.
    const DateInterval span{*start - 0.001, *end + 0.001};
    const HeldTime held(holding);
    std::vector<ActivityEpisodeInterval> intervals;
    std::vector<DateInterval> pieces;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
      if (!ActivityEpisodePolicy::takesTimeOf(*it)) {
        continue;
      }
      const DateInterval overlap{std::max(it->start, span.start), std::min(it->end, span.end)};
      if (!(overlap.end > overlap.start)) {
        continue;
      }
      pieces.clear();
      held.appendUnheld(it->id, overlap, pieces);
      for (const DateInterval& piece : pieces) {
        if (piece.end > piece.start) {
          intervals.push_back({it->id, piece.start, piece.end});
        }
      }
    }
    if (intervals.empty()) {
      continue;
    }
    // Its summary went with the file: it is summarised again, under its own identifier, so the
    // service only ever sees this one episode for that time.
    rebuilt.push_back(
        ActivityEpisode::make(item.episodeId(), std::move(intervals), ActivityEpisodeState::queued));
    holding.push_back(rebuilt.back());
  }
  return rebuilt;
}

void ActivityStore::saveEpisodeLocked(const ActivityEpisode& episode) {
  writeLocked(episodePath(episode.id), encode(episode.toJson()));
  if (cachedEpisodes_) {
    cacheEpisodeLocked(episode);
  }
}

void ActivityStore::saveEpisodesLocked(const std::vector<ActivityEpisode>& episodes) {
  std::vector<AtomicFile::NamedContent> files;
  files.reserve(episodes.size());
  for (const ActivityEpisode& episode : episodes) {
    files.push_back({episode.id.string() + ".json", encode(episode.toJson())});
  }
  writeAllLocked(root_ / episodesFolder, files);
  if (cachedEpisodes_ && !episodes.empty()) {
    for (const ActivityEpisode& episode : episodes) {
      cacheEpisodeLocked(episode);
    }
  }
}

const ActivityEpisode* ActivityStore::generatingEpisodeLocked(const Uuid& id, std::string_view revision) {
  const auto found = cachedEpisodes_->find(id);
  if (found == cachedEpisodes_->end() || found->second->state != ActivityEpisodeState::generating ||
      found->second->revision != revision) {
    return nullptr;
  }
  return found->second.get();
}

}  // namespace tallyvane
