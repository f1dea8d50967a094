#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "evidence/SensitiveActivity.h"
#include "foundation/AtomicFile.h"
#include "foundation/Files.h"
#include "store/ActivityStore.h"
#include "store/ActivityStoreFiles.h"

namespace tallyvane {

namespace fs = std::filesystem;
using namespace ActivityStoreFiles;

namespace {

// The marker holds a few digits; anything longer is not a marker we wrote.
constexpr std::size_t maximumMarkerBytes = 64;

// Which of the old observations must stay. Removing an observation removes every episode holding
// its time, and an episode that goes must take all of its observations with it: time left behind
// by a removed episode would be gathered into a new episode by the next reconciliation (and sent
// to the service a second time). So an observation and an episode stay when they reach the
// cutoff, and staying spreads along the episodes' intervals until nothing more changes.
struct Staying {
  std::unordered_set<Uuid> observations;
  // By position in the episode list.
  std::vector<bool> episodes;
};

Staying staying(const ObservationList& observations, const EpisodeList& episodes, Date cutoff) {
  std::unordered_map<Uuid, std::vector<std::size_t>> holders;
  std::vector<std::vector<Uuid>> held(episodes.size());
  std::unordered_set<Uuid> stored;
  for (const Observation& observation : observations) {
    stored.insert(observation.id);
  }
  for (std::size_t i = 0; i < episodes.size(); ++i) {
    for (const Uuid& id : episodes[i].observationIDs()) {
      if (stored.contains(id)) {
        held[i].push_back(id);
        holders[id].push_back(i);
      }
    }
  }

  std::unordered_set<Uuid> stayingObservations;
  std::vector<bool> stayingEpisodes(episodes.size(), false);
  std::deque<Uuid> spreadFromObservations;
  std::deque<std::size_t> spreadFromEpisodes;
  for (const Observation& observation : observations) {
    if (!(observation.end < cutoff)) {
      stayingObservations.insert(observation.id);
      spreadFromObservations.push_back(observation.id);
    }
  }
  for (std::size_t i = 0; i < episodes.size(); ++i) {
    if (!(episodes[i].end() < cutoff)) {
      stayingEpisodes[i] = true;
      spreadFromEpisodes.push_back(i);
    }
  }
  while (!spreadFromObservations.empty() || !spreadFromEpisodes.empty()) {
    while (!spreadFromObservations.empty()) {
      const Uuid id = spreadFromObservations.front();
      spreadFromObservations.pop_front();
      for (const std::size_t episode : holders[id]) {
        if (!stayingEpisodes[episode]) {
          stayingEpisodes[episode] = true;
          spreadFromEpisodes.push_back(episode);
        }
      }
    }
    while (!spreadFromEpisodes.empty()) {
      const std::size_t episode = spreadFromEpisodes.front();
      spreadFromEpisodes.pop_front();
      for (const Uuid& id : held[episode]) {
        if (stayingObservations.insert(id).second) {
          spreadFromObservations.push_back(id);
        }
      }
    }
  }
  return {std::move(stayingObservations), std::move(stayingEpisodes)};
}

}  // namespace

void ActivityStore::removeSensitiveActivity() {
  const std::lock_guard lock(mutex_);
  removeSensitiveActivityLocked();
}

void ActivityStore::removeSensitiveActivityLocked() {
  const std::string version = std::to_string(SensitiveActivity::policyVersion);
  const fs::path marker = root_ / sensitivePolicyMarkerFile;
  try {
    if (AtomicFile::readFile(marker, maximumMarkerBytes) == version) {
      return;
    }
  } catch (const FileError&) {
    // No readable marker: the sweep has not run for these rules yet.
  }
  for (const Observation& observation : observationListLocked()) {
    if (SensitiveActivity::reason(observation)) {
      deleteObservationLocked(observation, true);
    }
  }
  // Written only after a complete pass, so an interrupted sweep starts again next time.
  AtomicFile::write(marker, version);
}

void ActivityStore::prune(Date cutoff, std::int64_t maximumImageBytes) {
  const std::lock_guard lock(mutex_);
  removeSensitiveActivityLocked();
  archiveUnsyncedEpisodesLocked(cutoff);

  const ObservationList listed = observationListLocked();
  const EpisodeList episodes = orderedEpisodesLocked();
  const Staying retained = staying(listed, episodes, cutoff);
  const std::unordered_set<Uuid>& stay = retained.observations;
  for (const Observation& observation : listed) {
    if (!stay.contains(observation.id)) {
      deleteObservationLocked(observation, false);
    }
  }
  // An old episode none of whose observations is stored any more (set aside as damaged, or gone)
  // is not removed with them: it goes here, so that its summary does not outlive retention.
  for (std::size_t i = 0; i < episodes.size(); ++i) {
    const Uuid& id = episodes[i].id;
    if (!retained.episodes[i] && cachedEpisodes_ && cachedEpisodes_->contains(id)) {
      Files::removeIfPresent(episodePath(id));
      eraseEpisodeLocked(id);
    }
  }

  pruneDeletedEpisodesLocked(cutoff);

  // Files set aside as damaged are kept no longer than the activity they might hold.
  const fs::path damaged = root_ / damagedFolder;
  if (const std::optional<fs::file_type> type = Files::entryType(damaged)) {
    if (*type != fs::file_type::directory) {
      throw FileError(FileError::Code::fileWriteInvalidFileName, damaged);
    }
    std::vector<fs::path> aside;
    std::error_code damagedError;
    for (fs::directory_iterator it(damaged, damagedError); !damagedError && it != fs::directory_iterator();
         it.increment(damagedError)) {
      aside.push_back(it->path());
    }
    if (damagedError) {
      throw FileError::reading(damagedError.value(), damaged);
    }
    for (const fs::path& entry : aside) {
      struct stat info {};
      if (::lstat(entry.c_str(), &info) != 0) {
        throw FileError::reading(errno, entry);
      }
      const Date written = Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) +
                                          static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
      if (written < cutoff) {
        Files::removeEntry(entry);
      }
    }
  }

  // Everything still stored keeps its screenshot, old observations held by a live episode too.
  // The list stays ours, so the kept records are looked at in place rather than copied.
  std::vector<const Observation*> kept;
  std::unordered_set<std::string> names;
  for (const Observation& observation : listed) {
    if (stay.contains(observation.id)) {
      kept.push_back(&observation);
      if (observation.screenshot) {
        names.insert(*observation.screenshot);
      }
    }
  }

  const fs::path images = root_ / imagesFolder;
  if (Files::entryType(images) != fs::file_type::directory) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, images);
  }
  std::vector<fs::path> entries;
  std::error_code listError;
  for (fs::directory_iterator it(images, listError); !listError && it != fs::directory_iterator();
       it.increment(listError)) {
    entries.push_back(it->path());
  }
  if (listError) {
    throw FileError::reading(listError.value(), images);
  }
  std::int64_t total = 0;
  for (const fs::path& entry : entries) {
    if (names.contains(entry.filename().string())) {
      total += Files::regularFileSize(entry);
    } else {
      Files::removeEntry(entry);
    }
  }

  // The records that lose their screenshot are rewritten (with the screen text read back from
  // each) a batch at a time, so that a first pass over a store far above the budget does not hold
  // a week of text.
  constexpr std::size_t recordsPerBatch = 256;
  std::vector<Observation> trimmed;
  for (auto it = kept.rbegin(); it != kept.rend() && total > maximumImageBytes; ++it) {
    const Observation& observation = **it;
    if (!observation.screenshot) {
      continue;
    }
    if (isPlainFileName(*observation.screenshot)) {
      const fs::path path = imagePath(*observation.screenshot);
      if (Files::entryExists(path)) {
        total -= Files::regularFileSize(path);
        Files::removeEntry(path);
      }
    }
    trimmed.push_back(observation);
    trimmed.back().screenshot.reset();
    if (trimmed.size() == recordsPerBatch) {
      saveAllLocked(trimmed);
      trimmed.clear();
    }
  }
  saveAllLocked(trimmed);
}

}  // namespace tallyvane
