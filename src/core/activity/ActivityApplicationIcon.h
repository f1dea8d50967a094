#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/StrictJson.h"

namespace tallyvane {

// One application icon ready for upload: a valid bundle identifier and the icon's PNG as base64.
// Built only through `make`, so every value holds a valid identifier and 1 to `maximumBytes`
// bytes of PNG.
class ActivityApplicationIcon {
 public:
  // Side of the square bitmap an icon is drawn into.
  static constexpr int pixelSize = 64;
  // Largest PNG accepted, in bytes before base64 (65,536 characters of base64).
  static constexpr std::size_t maximumBytes = 49152;
  // Most icons in one batch, and so in one upload request.
  static constexpr std::size_t maximumPerRequest = 12;

  // Nothing when the identifier is invalid or the PNG is empty or too large. The bytes are not
  // examined further.
  static std::optional<ActivityApplicationIcon> make(std::string bundleId, std::span<const std::uint8_t> png);

  // Packs icons in the given order into batches of at most `maximumPerRequest` icons whose sizes
  // (UTF-8 bytes of the identifier plus the base64 text) add up to at most `budgetBytes`. An icon
  // larger than the budget on its own still goes out, alone. No batch is empty.
  static std::vector<std::vector<ActivityApplicationIcon>> batches(
      const std::vector<ActivityApplicationIcon>& icons, std::int64_t budgetBytes);

  const std::string& bundleId() const { return bundleId_; }
  // Standard base64 with padding and without line breaks.
  const std::string& png() const { return png_; }

  bool operator==(const ActivityApplicationIcon&) const = default;

  // {"bundleId": ..., "png": ...}
  Json toJson() const;

 private:
  ActivityApplicationIcon(std::string bundleId, std::string png)
      : bundleId_(std::move(bundleId)), png_(std::move(png)) {}

  std::string bundleId_;
  std::string png_;
};

}  // namespace tallyvane
