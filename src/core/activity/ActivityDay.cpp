#include "activity/ActivityDay.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "activity/ActivityApplicationIdentifier.h"
#include "foundation/Text.h"

namespace tallyvane {
namespace {

// Sessions are shown at most 20 minutes long and split after 2 minutes without activity.
constexpr double sessionGap = 120;
constexpr std::size_t summaryCount = 3;
constexpr std::size_t windowTitleCount = 2;
constexpr std::size_t appNameCount = 3;

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names compare by code point with canonically equivalent texts equal; ASCII, by far the common
// case, needs no normalisation.
int compareNames(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
  }
  return Text::compareCanonical(a, b);
}

std::string canonicalKey(const std::string& text) {
  return isAscii(text) ? text : Text::nfc(text);
}

// Seconds per name, where canonically equivalent names share one entry under the first spelling.
class SecondsByName {
 public:
  void add(const std::string& name, double seconds) {
    const auto [found, inserted] = index_.try_emplace(canonicalKey(name), entries_.size());
    if (inserted) {
      entries_.emplace_back(name, 0.0);
    }
    entries_[found->second].second += seconds;
  }

  // Most seconds first; equal seconds by name, ascending.
  std::vector<std::pair<std::string, double>> sorted() const {
    auto result = entries_;
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
      if (a.second != b.second) {
        return a.second > b.second;
      }
      return compareNames(a.first, b.first) < 0;
    });
    return result;
  }

  bool empty() const { return entries_.empty(); }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::pair<std::string, double>> entries_;
};

// Texts in order of first occurrence, canonical duplicates dropped, at most `limit` of them.
class FirstDistinct {
 public:
  explicit FirstDistinct(std::size_t limit) : limit_(limit) {}

  bool full() const { return texts_.size() >= limit_; }
  void add(const std::string& text) {
    if (full()) {
      return;
    }
    for (const std::string& kept : texts_) {
      if (compareNames(kept, text) == 0) {
        return;
      }
    }
    texts_.push_back(text);
  }

  std::optional<std::string> joined(std::string_view separator) const {
    if (texts_.empty()) {
      return std::nullopt;
    }
    std::string result = texts_.front();
    for (std::size_t i = 1; i < texts_.size(); ++i) {
      result += separator;
      result += texts_[i];
    }
    return result;
  }

 private:
  std::size_t limit_;
  std::vector<std::string> texts_;
};

const Observation* lookUp(const ActivityDay::Records& records, const Uuid& id) {
  const auto found = records.find(id);
  return found == records.end() ? nullptr : found->second;
}

}  // namespace

ActivityDay::Block::Block(ActivitySession sessionValue, const Records& records,
                          const std::vector<WorkProject>& projectList)
    : session(std::move(sessionValue)), duration(session.duration()) {
  const std::vector<ActivityEpisode>& episodes = session.episodes();

  // Time per category, per application and per bundle identifier of each application.
  SecondsByName categories;
  SecondsByName applications;
  std::unordered_map<std::string, SecondsByName> bundlesByApplication;
  for (const ActivityEpisode& episode : episodes) {
    for (const ActivityEpisodeInterval& slice : episode.intervals) {
      const double seconds = slice.end - slice.start;
      const Observation* observation = lookUp(records, slice.observationID);
      categories.add(observation ? observation->effectiveCategory() : "unknown", seconds);
      if (!observation || observation->application.empty()) {
        continue;
      }
      applications.add(observation->application, seconds);
      if (ActivityApplicationIdentifier::isValid(observation->bundleIdentifier)) {
        bundlesByApplication[canonicalKey(observation->application)].add(observation->bundleIdentifier,
                                                                         seconds);
      }
    }
  }

  for (auto& [name, seconds] : applications.sorted()) {
    std::optional<std::string> bundleIdentifier;
    if (const auto found = bundlesByApplication.find(canonicalKey(name));
        found != bundlesByApplication.end()) {
      bundleIdentifier = found->second.sorted().front().first;
    }
    apps.push_back({std::move(name), std::move(bundleIdentifier), seconds});
  }
  category = categories.empty() ? "unknown" : categories.sorted().front().first;

  // The longest summarised episode; on equal length the earlier start, then the first met.
  const ActivityEpisode* dominant = nullptr;
  double dominantDuration = 0;
  for (const ActivityEpisode& episode : episodes) {
    if (!episode.result) {
      continue;
    }
    const double episodeDuration = episode.duration();
    if (!dominant || episodeDuration > dominantDuration ||
        (episodeDuration == dominantDuration && episode.start() < dominant->start())) {
      dominant = &episode;
      dominantDuration = episodeDuration;
    }
  }
  isPending = dominant == nullptr;
  if (dominant) {
    title = dominant->result->title;
  } else {
    const bool collecting = std::any_of(episodes.begin(), episodes.end(), [](const ActivityEpisode& e) {
      return e.state == ActivityEpisodeState::collecting;
    });
    title = collecting ? "Gathering activity" : "Preparing your summary";
  }

  std::vector<const Observation*> observations;
  for (const ActivityEpisode& episode : episodes) {
    for (const Uuid& id : episode.observationIDs()) {
      if (const Observation* observation = lookUp(records, id)) {
        observations.push_back(observation);
      }
    }
  }

  for (const Observation* observation : observations) {
    if (const std::optional<WorkProject> project = observation->effectiveProject(projectList)) {
      if (std::none_of(projects.begin(), projects.end(),
                       [&](const std::string& kept) { return compareNames(kept, project->name) == 0; })) {
        projects.push_back(project->name);
      }
    }
  }
  std::stable_sort(projects.begin(), projects.end(),
                   [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });

  FirstDistinct summaries(summaryCount);
  for (const ActivityEpisode& episode : episodes) {
    if (episode.result) {
      summaries.add(episode.result->summary);
    }
  }
  summary = summaries.joined(" ");
  if (!summary) {
    FirstDistinct windowTitles(windowTitleCount);
    for (const Observation* observation : observations) {
      if (windowTitles.full()) {
        break;
      }
      if (!observation->windowTitle.empty()) {
        windowTitles.add(observation->windowTitle);
      }
    }
    summary = windowTitles.joined(" \u00B7 ");
  }
  if (!summary) {
    FirstDistinct appNames(appNameCount);
    for (const App& app : apps) {
      appNames.add(app.name);
    }
    summary = appNames.joined(" \u00B7 ");
  }
}

ActivityDay::ActivityDay(DateInterval interval, const std::vector<ActivityEpisode>& episodes,
                         const std::vector<Observation>& observations,
                         const std::vector<WorkProject>& projects)
    : interval_(interval) {
  std::vector<ActivitySession> sessions =
      ActivitySession::group(episodes, interval, ActivitySession::maximumPresentationSpan, sessionGap);

  // Narrow the observations to those the day's sessions reference, in one pass over the list.
  std::unordered_set<Uuid> referenced;
  for (const ActivitySession& session : sessions) {
    for (const ActivityEpisode& episode : session.episodes()) {
      for (const ActivityEpisodeInterval& slice : episode.intervals) {
        referenced.insert(slice.observationID);
      }
    }
  }
  Records records;
  records.reserve(referenced.size());
  for (const Observation& observation : observations) {
    if (referenced.contains(observation.id)) {
      records[observation.id] = &observation;  // a later duplicate replaces an earlier one
    }
  }
  build(std::move(sessions), records, projects);
}

ActivityDay ActivityDay::fromRecords(DateInterval interval, const std::vector<ActivityEpisode>& episodes,
                                     const Records& observations, const std::vector<WorkProject>& projects) {
  ActivityDay day(interval);
  day.build(ActivitySession::group(episodes, interval, ActivitySession::maximumPresentationSpan, sessionGap),
            observations, projects);
  return day;
}

void ActivityDay::build(std::vector<ActivitySession> sessions, const Records& records,
                        const std::vector<WorkProject>& projects) {
  blocks_.reserve(sessions.size());
  for (ActivitySession& session : sessions) {
    blocks_.emplace_back(std::move(session), records, projects);
  }

  SecondsByName perCategory;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    positions_.try_emplace(blocks_[i].id(), i);
    perCategory.add(blocks_[i].category, blocks_[i].duration);
    tracked_ += blocks_[i].duration;
  }
  for (auto& [category, seconds] : perCategory.sorted()) {
    totals_.push_back({std::move(category), seconds});
  }
}

std::optional<ActivityDay::Block> ActivityDay::block(const Uuid& id) const {
  const Block* found = find(id);
  return found == nullptr ? std::nullopt : std::optional<Block>(*found);
}

const ActivityDay::Block* ActivityDay::find(const Uuid& id) const {
  const auto found = positions_.find(id);
  return found == positions_.end() ? nullptr : &blocks_[found->second];
}

}  // namespace tallyvane
