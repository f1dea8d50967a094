#include "activity/TrackingDisposition.h"

#include <array>

namespace tallyvane::TrackingDispositions {
namespace {

constexpr std::array<std::string_view, 6> rawValues = {
    "work", "excluded", "review", "idle", "privateActivity", "unavailable",
};

}  // namespace

std::string_view rawValue(TrackingDisposition disposition) {
  return rawValues.at(static_cast<std::size_t>(disposition));
}

std::optional<TrackingDisposition> fromRawValue(std::string_view text) {
  for (std::size_t i = 0; i < rawValues.size(); ++i) {
    if (rawValues[i] == text) {
      return static_cast<TrackingDisposition>(i);
    }
  }
  return std::nullopt;
}

}  // namespace tallyvane::TrackingDispositions
