#pragma once

#include <string>
#include <vector>

namespace tallyvane {

// What the service answered to an accepted sync: the applications whose icons it lacks, each a
// valid application identifier, listed once, in the order of the answer.
class ActivityEpisodeSyncReceipt {
 public:
  ActivityEpisodeSyncReceipt() = default;
  explicit ActivityEpisodeSyncReceipt(std::vector<std::string> missingApplicationIcons)
      : missingApplicationIcons_(std::move(missingApplicationIcons)) {}

  const std::vector<std::string>& missingApplicationIcons() const { return missingApplicationIcons_; }

  bool operator==(const ActivityEpisodeSyncReceipt&) const = default;

 private:
  std::vector<std::string> missingApplicationIcons_;
};

}  // namespace tallyvane
