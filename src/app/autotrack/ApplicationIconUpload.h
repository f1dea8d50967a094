#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activity/ActivityApplicationIcon.h"
#include "app/autotrack/ApplicationIconLocator.h"

namespace tallyvane::ApplicationIconUpload {

// A batch of icons holds at most this many bytes of identifiers and base64 text.
inline constexpr std::int64_t batchBytes = 262'144;

// The application's icon as a 64 by 64 PNG; nothing for an invalid identifier (which is never
// looked up), an identity without a desktop entry or icon file, or an icon that cannot be drawn.
// Plain file reading and QImage painting: any thread.
std::optional<std::vector<std::uint8_t>> png(const std::string& bundleId,
                                             const ApplicationIconLocator& locator);

// One upload item per identifier that gives a PNG the item accepts, in input order.
std::vector<ActivityApplicationIcon> icons(const std::vector<std::string>& bundleIds,
                                           const ApplicationIconLocator& locator);

}  // namespace tallyvane::ApplicationIconUpload
