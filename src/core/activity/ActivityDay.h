#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/ActivitySession.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// The read model of one calendar day as the day calendar shows it: the day's episodes grouped
// into sessions, each condensed into one block (a card), with the time per category and in total.
// Pure computation on values; never fails.
class ActivityDay {
 public:
  // The day's observations by identifier. Points into the observation list the day is built from,
  // which outlives every use of the map.
  using Records = std::unordered_map<Uuid, const Observation*>;

  // The content of one calendar card.
  struct Block {
    // One application of the session with the time spent in it.
    struct App {
      std::string name;                             // as observed
      std::optional<std::string> bundleIdentifier;  // the valid identifier most used under the name
      double seconds = 0;

      const std::string& id() const { return name; }
      bool operator==(const App&) const = default;
    };

    Block(ActivitySession session, const Records& records, const std::vector<WorkProject>& projects);

    ActivitySession session;
    std::string category;  // most seconds; "unknown" when nothing was counted
    std::string title;     // the dominant summary's title, or a placeholder while none exists
    bool isPending = true;
    std::optional<std::string> summary;
    double duration = 0;
    std::vector<App> apps;              // most seconds first
    std::vector<std::string> projects;  // distinct, ascending

    Uuid id() const { return session.id(); }
    bool operator==(const Block&) const = default;
  };

  struct Total {
    std::string category;
    double seconds = 0;
    bool operator==(const Total&) const = default;
  };

  // Episodes and observations may span any days; only the sessions of `interval` are kept.
  ActivityDay(DateInterval interval, const std::vector<ActivityEpisode>& episodes,
              const std::vector<Observation>& observations, const std::vector<WorkProject>& projects);
  // The same day from observations looked up where they are held (at least those the day's
  // episodes reference; a later duplicate replaced an earlier one), so none is copied.
  static ActivityDay fromRecords(DateInterval interval, const std::vector<ActivityEpisode>& episodes,
                                 const Records& observations, const std::vector<WorkProject>& projects);

  const DateInterval& interval() const { return interval_; }
  const std::vector<Block>& blocks() const { return blocks_; }
  // Seconds per block category, most first; equal seconds by category name.
  const std::vector<Total>& totals() const { return totals_; }
  double tracked() const { return tracked_; }

  std::optional<Block> block(const Uuid& id) const;
  // The block of a session in place, without a copy; null when the day has none.
  const Block* find(const Uuid& id) const;

  bool operator==(const ActivityDay&) const = default;

 private:
  explicit ActivityDay(DateInterval interval) : interval_(interval) {}
  void build(std::vector<ActivitySession> sessions, const Records& records,
             const std::vector<WorkProject>& projects);

  DateInterval interval_;
  std::vector<Block> blocks_;
  std::vector<Total> totals_;
  double tracked_ = 0;
  std::unordered_map<Uuid, std::size_t> positions_;
};

}  // namespace tallyvane
