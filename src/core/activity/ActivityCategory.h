#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// The 15 activity categories. The order is fixed: the calendar's category colours use a
// category's position in `allCases` as an index.
enum class ActivityCategory {
  development,
  design,
  writing,
  research,
  communication,
  meetings,
  planning,
  administration,
  sales,
  marketing,
  support,
  training,
  review,
  personal,
  unknown,
};

namespace ActivityCategories {

inline constexpr std::array<ActivityCategory, 15> allCases = {
    ActivityCategory::development, ActivityCategory::design,         ActivityCategory::writing,
    ActivityCategory::research,    ActivityCategory::communication,  ActivityCategory::meetings,
    ActivityCategory::planning,    ActivityCategory::administration, ActivityCategory::sales,
    ActivityCategory::marketing,   ActivityCategory::support,        ActivityCategory::training,
    ActivityCategory::review,      ActivityCategory::personal,       ActivityCategory::unknown,
};

std::string_view rawValue(ActivityCategory category);
// Exact, case-sensitive equality with a raw value; anything else gives nothing.
std::optional<ActivityCategory> fromRawValue(std::string_view text);
// The one-sentence definition sent to the classifier.
std::string_view criteria(ActivityCategory category);
// The raw value with its first letter in upper case ("Development").
std::string title(ActivityCategory category);
// Position in `allCases`.
std::size_t index(ActivityCategory category);

}  // namespace ActivityCategories
}  // namespace tallyvane
