#pragma once

#include <optional>
#include <string_view>

namespace tallyvane {

// What the tracker does with a stretch of time.
enum class TrackingDisposition {
  work,
  excluded,
  review,
  idle,
  privateActivity,
  unavailable,
};

namespace TrackingDispositions {

std::string_view rawValue(TrackingDisposition disposition);
std::optional<TrackingDisposition> fromRawValue(std::string_view text);

}  // namespace TrackingDispositions
}  // namespace tallyvane
