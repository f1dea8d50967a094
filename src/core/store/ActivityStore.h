#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/AtomicFile.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/FifoMutex.h"
#include "foundation/Uuid.h"
#include "service/ActivityEpisodeSyncItem.h"
#include "store/DeletedActivityEpisode.h"
#include "store/EpisodeList.h"
#include "store/EpisodeSyncItems.h"
#include "store/FileMemo.h"
#include "store/ObservationList.h"
#include "store/OrderedRecords.h"
#include "store/ResidentClassifications.h"

namespace tallyvane {

// The store of one account: its observations, their screenshots and its episodes, one file per
// record below `root`. Every public operation takes the store's one lock and runs whole before
// the next starts, in the order callers reach it, so a store behaves like a serial queue that
// owns all file input and output of its folder. Internal steps call the private `...Locked`
// helpers, never the public operations.
//
// Layout below `root`: records/<ID>.json (one observation each), images/<ID>.jpg (a kept
// screenshot), episodes/<ID>.json (one episode each), plus the deletion and sync bookkeeping
// files beside them, and damaged/ (record and episode files that were read and did not decode,
// set aside under their own names, never read again and deleted by retention). Identifiers are written in
// upper case. Every file is replaced atomically with mode 0600; the folders have mode 0700.
//
// Failures are thrown: FileError for file failures and for refused input, JsonFormatError for a
// deletion or sync bookkeeping file that does not decode (those are never set aside: losing one
// would send deletions again or forget them).
class ActivityStore {
 public:
  // Creates `root`, records/, images/ and episodes/ (missing parents too) and sets mode 0700 on
  // each; a symbolic link or a file in place of one of them is refused. `newEpisodeID` names the
  // episodes that reconciliation opens.
  explicit ActivityStore(std::filesystem::path root, UuidGenerator newEpisodeID = Uuid::random);
  virtual ~ActivityStore() = default;

  ActivityStore(const ActivityStore&) = delete;
  ActivityStore& operator=(const ActivityStore&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Writes the observation's record, replacing an older one. An observation from `observations()`
  // keeps the screen text and the classifications its record holds, unless its classification
  // was replaced or removed. An observation without plausible
  // times (`Observation::hasPlausibleTimes`: not finite, ending before it starts, or longer than a
  // day) is refused with `fileWriteInvalidFileName` and nothing is written.
  virtual void save(const Observation& observation);
  // Writes a screenshot as images/<ID>.jpg and gives that file name back.
  virtual std::string saveImage(std::string_view jpeg, const Uuid& id);
  // Stores a new capture: the screenshot first (when given, naming it in the record), then the
  // record. Gives the observation as stored.
  virtual Observation insertCapture(const Observation& observation, std::optional<std::string_view> jpeg);
  // All observations, latest start first (equal starts by identifier), as the day views and the
  // bookkeeping use them: every field but the screen text, which is empty here, and the
  // classifications, of which only the resident form is here (`Observation::residentForm`: what
  // decides the effective category and project). A week of text and answers would be most of the
  // store's memory and only a classification or summary request reads them: `withScreenText`
  // reads them from the records. The records are read from disk once. A damaged record file
  // (its bytes do not decode or give implausible times, or the entry is not a regular file or is larger than
  // any record) is moved unchanged into damaged/ and the load goes on. A file that cannot be opened or read
  // (permission, an input/output error, a shortage of resources) fails the load, which leaves nothing loaded:
  // the next call reads the disk again. The list is shared, not copied, so handing it out again without a
  // change in between is free.
  virtual ObservationList observations();
  // The stored observations among `ids`, each once in the order first named, with their screen
  // text and whole classifications read from their records; an identifier that is not stored is left out.
  // Fails like a load when a record cannot be read (a record that no longer decodes is an error here, not set
  // aside).
  virtual std::vector<Observation> withScreenText(const std::vector<Uuid>& ids);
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

  // Episodes and their summaries. The store's episode order is `start` ascending, equal starts by
  // identifier text ascending; walks from the newest run it backwards.

  // What the Auto Track refresh shows after reconciling: the episodes and the observations.
  struct Snapshot {
    EpisodeList episodes;
    ObservationList observations;
  };

  // Every episode without a deletion record, in the store's order. The episode files are read
  // once, damaged ones set aside as for records; an episode left `generating` by an earlier run
  // is queued again (and written back). Shared like `observations()`.
  EpisodeList episodes();
  // Runs the segmentation policy over the stored episodes and observations and writes the
  // episodes it opened or changed; the time of deleted episodes counts as held.
  void reconcileEpisodes(Date now, bool closing, const Calendar& calendar);
  // `reconcileEpisodes`, then `observations()` and `episodes()`, as one operation: no other
  // operation runs in between, and the lock is taken once.
  Snapshot refreshSnapshot(Date now, bool closing, const Calendar& calendar);
  // The newest queued, due episode none of whose observations still awaits classification.
  std::optional<ActivityEpisode> nextEpisode(Date now);
  // Starts a summary attempt under `revision` (64 lowercase hexadecimal characters): a queued,
  // due episode becomes `generating`. False when that does not apply.
  bool beginEpisode(const Uuid& id, std::string_view revision, Date now);
  // Accepts a valid summary for the attempt running under `revision`.
  bool completeEpisode(const Uuid& id, std::string_view revision, const ActivityEpisodeResult& result);
  // Gives up the attempt running under `revision`; the episode is queued again for later, the
  // delay chosen by the kind of failure and the server's `retryAfter` seconds.
  bool deferEpisode(const Uuid& id, std::string_view revision, Date now, std::optional<double> retryAfter,
                    ActivityEpisodeRetryKind retryKind);
  // Makes episodes that wait on a lost connection due at once; with `includeLegacy` also those
  // without a retry kind whose attempts ran out.
  virtual void retryDeferredEpisodesAfterConnection(Date now, bool includeLegacy);

  // Deletion (ActivityStoreDeletion.cpp). Deleted episodes leave a record that keeps their time
  // held and tells the service about the deletion until it acknowledges it.

  // The user's deletion of episodes: records, deletion queue and outbox change at once, and every
  // observation that no remaining episode references and that deleted time covers wholly goes.
  void deleteEpisodes(const std::vector<Uuid>& ids);
  // Removes every episode holding time of the observation; with `propagate` their removal is
  // queued for the service. No deletion record is written.
  void removeEpisodes(const Uuid& containing, bool propagate);
  // Deletes one observation with its episodes, its screenshot file and its record file; a record
  // file that is already gone is an error.
  virtual void deleteObservation(const Observation& observation, bool propagate);
  // Turns the observation into private time without content, screenshot or episodes. An unknown
  // identifier is no error.
  virtual void markPrivate(const Uuid& id);
  // Drops acknowledged deletion records that ended before `cutoff` and name no stored observation.
  void pruneDeletedEpisodes(Date cutoff);

  // Retention (ActivityStoreRetention.cpp).

  // Once per version of the privacy rules, deletes every observation they now call sensitive.
  virtual void removeSensitiveActivity();
  // The sensitive sweep, then retention: archives unsynced episodes that ended before `cutoff`,
  // deletes old activity (old episodes whose observations are gone too), drops old deletion
  // records and unreferenced images, and drops the oldest screenshots until the images fit
  // `maximumImageBytes`.
  virtual void prune(Date cutoff, std::int64_t maximumImageBytes);

  // Sync bookkeeping (ActivityStoreSync.cpp).

  // Puts items of complete, unsynced episodes that ended before `cutoff` into the outbox. Here and
  // in `pendingEpisodeSync`, an episode naming an observation that is not stored (set aside as
  // damaged, or gone) cannot be described and is left out; the others go on.
  void archiveUnsyncedEpisodes(Date cutoff);
  // The episode deletions to send next: the queue, then unacknowledged records.
  std::vector<Uuid> pendingEpisodeDeletions(std::size_t limit);
  // The items to send next: changed complete episodes, newest first, then the outbox.
  std::vector<ActivityEpisodeSyncItem> pendingEpisodeSync(std::size_t limit);
  // Records that the service accepted exactly these items.
  void markEpisodesSynced(const std::vector<ActivityEpisodeSyncItem>& items);
  // Records that the service applied these deletions.
  void acknowledgeEpisodeDeletions(const std::vector<Uuid>& ids);

 private:
  using ObservationCache = std::unordered_map<Uuid, std::shared_ptr<const Observation>>;
  using EpisodeCache = std::unordered_map<Uuid, std::shared_ptr<const ActivityEpisode>>;

  std::filesystem::path recordPath(const Uuid& id) const;
  // Moves a damaged record or episode file into damaged/, never over an earlier one.
  void setAsideLocked(const std::filesystem::path& file);
  // Writes a record or episode file; after a failure the loaded records and episodes are dropped.
  void writeLocked(const std::filesystem::path& path, std::string_view bytes);
  // Writes several files of one folder with a single flush of the folder; after a failure the
  // loaded records and episodes are dropped.
  void writeAllLocked(const std::filesystem::path& folder,
                      const std::vector<AtomicFile::NamedContent>& files);
  // Drops everything loaded, so that the next operation reads the disk again.
  void forgetLoadedLocked();
  std::filesystem::path imagePath(std::string_view name) const;

  ObservationCache& observationsLocked();
  // Reads the record files into the cache.
  void loadObservationsLocked();
  // The stored observations, latest start first (equal starts by identifier); built on demand
  // after a change and shared until the next one.
  ObservationList newestFirstLocked();
  // Records a changed observation in the cache, if loaded, without its screen text.
  void cacheLocked(const Observation& observation);
  // The observation as its record file holds it.
  Observation storedRecordLocked(const Uuid& id);
  // The observation with the screen text and classifications of its record, when it left them there.
  Observation withScreenTextLocked(const Observation& cached);
  // The record's bytes, with what a resident copy leaves in the record read back from it.
  std::string encodeRecordLocked(const Observation& observation);
  void saveLocked(const Observation& observation);
  // Saves several observations with one flush of the records folder.
  void saveAllLocked(const std::vector<Observation>& observations);
  std::string saveImageLocked(std::string_view jpeg, const Uuid& id);
  void removeScreenshotLocked(const Observation& observation);

  std::filesystem::path episodePath(const Uuid& id) const;
  EpisodeList episodesLocked();
  // The loaded episodes without a deletion record, loaded on first use; no copy, no order.
  EpisodeCache& episodeCacheLocked();
  // The episodes in the store's order; built on demand after a change and shared until the next.
  EpisodeList orderedEpisodesLocked();
  void eraseEpisodeLocked(const Uuid& id);
  // Reads the episode files; the identifiers named by files set aside as damaged are added to
  // `setAside`.
  EpisodeCache loadEpisodesLocked(const std::vector<DeletedActivityEpisode>& deleted,
                                  std::vector<Uuid>& setAside);
  // An episode whose file was set aside as damaged while its item still waits in the outbox: the
  // item holds its start and end, so the stored time between them that an episode may hold
  // (`ActivityEpisodePolicy::takesTimeOf`) and nothing else holds goes back to an episode of that
  // identifier. Gathered into a new episode instead, that time would reach the service a second
  // time, beside the item.
  std::vector<ActivityEpisode> rebuiltFromOutboxLocked(const EpisodeCache& loaded,
                                                       const std::vector<DeletedActivityEpisode>& deleted,
                                                       const std::vector<Uuid>& setAside);
  void saveEpisodeLocked(const ActivityEpisode& episode);
  // Saves several episodes with one flush of the episodes folder.
  void saveEpisodesLocked(const std::vector<ActivityEpisode>& episodes);
  void reconcileEpisodesLocked(Date now, bool closing, const Calendar& calendar);
  // The loaded observations of which `holding` (the cached episodes and those of `deleted`) does
  // not hold all the time; between reconciliations only the observations named since are looked
  // at again, or all of them when the deletion records changed.
  const std::unordered_set<Uuid>& unheldLocked(const std::vector<const ActivityEpisode*>& holding,
                                               const std::vector<DeletedActivityEpisode>& deleted);
  // Notes that the time held of the observation, or of every observation the episode holds time
  // of, may have changed.
  void heldTimeChangedLocked(const Uuid& observationID);
  void heldTimeChangedLocked(const ActivityEpisode& episode);
  // Replaces the cached episode of that identifier (the cache is loaded).
  void cacheEpisodeLocked(const ActivityEpisode& episode);
  // The cached episode `id` when it is `generating` under `revision`, else nothing.
  const ActivityEpisode* generatingEpisodeLocked(const Uuid& id, std::string_view revision);
  std::vector<DeletedActivityEpisode> deletedEpisodesLocked() const;

  void removeEpisodesLocked(const Uuid& containing, bool propagate);
  void deleteObservationLocked(const Observation& observation, bool propagate);
  void pruneDeletedEpisodesLocked(Date cutoff);
  std::vector<Uuid> deletionQueueLocked() const;
  std::vector<ActivityEpisodeSyncItem> syncOutboxLocked() const;
  // The bookkeeping files are written only when `changed` or when the file is not there yet.
  void saveDeletedEpisodesLocked(const std::vector<DeletedActivityEpisode>& records, bool changed);
  void saveDeletionQueueLocked(const std::vector<Uuid>& queue, bool changed);
  void saveSyncOutboxLocked(const std::vector<ActivityEpisodeSyncItem>& outbox, bool changed);
  // Stored observations, latest start first.
  ObservationList observationListLocked();

  void removeSensitiveActivityLocked();
  void archiveUnsyncedEpisodesLocked(Date cutoff);

  FifoMutex mutex_;
  const std::filesystem::path root_;
  const UuidGenerator newEpisodeID_;
  // Absent until the first load succeeds; afterwards exactly what this store last read or wrote.
  std::optional<ObservationCache> cached_;
  // The record files of cached observations that are not named after their identifier (two files
  // held one identifier and the other name won); every other record is at `recordPath`.
  std::unordered_map<Uuid, std::filesystem::path> recordFileOf_;
  OrderedRecords<Observation> newestFirst_;
  ResidentClassifications residentClassifications_;
  // Absent until the first load succeeds; afterwards every episode without a deletion record.
  std::optional<EpisodeCache> cachedEpisodes_;
  OrderedRecords<ActivityEpisode> orderedEpisodes_;
  // The bookkeeping files as last read: most operations look at them, few change them.
  mutable FileMemo bookkeeping_;
  // Told of every change to the cached observations, so that the sync listing builds only the
  // items of episodes that changed.
  EpisodeSyncItems syncItems_;
  // What `unheldLocked` found last, absent until then and after a reload; the observations to look
  // at again; the deletion records it was found with.
  std::optional<std::unordered_set<Uuid>> unheld_;
  std::unordered_set<Uuid> unheldRecheck_;
  std::vector<DeletedActivityEpisode> unheldDeleted_;
};

}  // namespace tallyvane
