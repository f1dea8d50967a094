#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/QelTransport.h"
#include "updates/UpdateItem.h"

namespace tallyvane::UpdatePackage {

// The largest package the application downloads, whatever the feed announces.
constexpr std::uint64_t maximumBytes = 512ull * 1024 * 1024;

// Called with the bytes received so far (main thread not assumed).
using Progress = std::function<void(std::uint64_t received, std::uint64_t expected)>;

// Downloads the package of `item` into `folder` (made private, mode 0700, a symbolic link refused)
// as a file only the user can read, and checks it before anything may use it: HTTPS only, unless
// the feed and the package are both on loopback; exactly the announced length, which must be at
// most `maximumBytes`; a valid Ed25519 signature by `publicKey` (32 raw bytes); then the signed
// package's own Version and Architecture exactly the item's version (displayVersion) and
// architecture (its Package name may differ). Returns the verified file, named by this function
// (never by the feed's text). Any failure, a stop included, removes
// what was written and throws UpdateError (or Cancelled). Earlier downloads in `folder` are removed
// first. Blocking; any thread.
std::filesystem::path fetch(const QelTransport& transport, const UpdateItem& item, std::string_view publicKey,
                            bool feedIsLoopback, const std::filesystem::path& folder,
                            const Progress& progress, std::stop_token stop);

// Whether the package of `item` may be fetched from its address: HTTPS, or HTTP from a loopback
// host when the feed itself is on loopback.
bool allowsAddress(const UpdateItem& item, bool feedIsLoopback);

// The file name a verified package gets: "tallyvane-activity_<version>_<architecture>.deb" when the
// feed's version and architecture are plain package-name text, else a fixed name.
std::string fileName(const UpdateItem& item);

}  // namespace tallyvane::UpdatePackage
