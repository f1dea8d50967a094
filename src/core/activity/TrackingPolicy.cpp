#include "activity/TrackingPolicy.h"

#include <algorithm>

namespace tallyvane::TrackingPolicy {

TrackingDisposition disposition(const Classification& classification,
                                const std::vector<WorkProject>& projects) {
  const ChoiceAnswer& context = classification.context;
  if (!context.isConfident())
    return TrackingDisposition::review;
  if (context.choice == "personal")
    return TrackingDisposition::excluded;
  if (context.choice != "work")
    return TrackingDisposition::review;
  // Categories that can never be work time.
  const std::string& category = classification.category.choice;
  if (category == "unknown" || category == "personal")
    return TrackingDisposition::review;
  if (!classification.category.isConfident())
    return TrackingDisposition::review;
  if (!classification.project.isConfident())
    return TrackingDisposition::review;
  const std::string& projectID = classification.project.choice;
  const bool listed =
      std::any_of(projects.begin(), projects.end(), [&](const WorkProject& p) { return p.id == projectID; });
  return listed ? TrackingDisposition::work : TrackingDisposition::review;
}

}  // namespace tallyvane::TrackingPolicy
