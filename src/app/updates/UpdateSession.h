#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "updates/UpdateItem.h"

namespace tallyvane {

// What the update window shows: where the current update session stands.
struct UpdateSession {
  enum class Phase {
    idle,         // no session
    checking,     // the user's check is reading the feed
    upToDate,     // the user's check found nothing newer
    failed,       // a check or a download failed; `error` says why
    available,    // `item` is offered
    downloading,  // `item`'s package is arriving: `received` of its length
    ready,        // `item`'s package is verified at `package`
  };

  Phase phase = Phase::idle;
  std::optional<UpdateItem> item;
  std::string error;
  std::uint64_t received = 0;
  std::filesystem::path package;
  // What became of "Install": not asked yet, the desktop's opener runs, a program took the package,
  // or the opener found nothing to open it with.
  enum class Installer { notAsked, opening, opened, unavailable };
  Installer installer = Installer::notAsked;
  // What became of "Show in Folder", in the same terms: the opener's answer for the package's folder.
  Installer folder = Installer::notAsked;

  bool operator==(const UpdateSession&) const = default;
};

}  // namespace tallyvane
