#pragma once

#include <cstddef>
#include <string_view>

// Names shared by the files that implement ActivityStore. Not part of the
// store's interface.
namespace tallyvane::ActivityStoreFiles {

inline constexpr std::string_view imagesFolder = "images";
inline constexpr std::string_view damagedFolder = "damaged";
inline constexpr std::string_view deletedEpisodesFile = "deleted-episodes.json";
inline constexpr std::string_view deletionQueueFile = "episode-deletions.json";
inline constexpr std::string_view syncOutboxFile = "episode-sync-outbox.json";
inline constexpr std::string_view sensitivePolicyMarkerFile = "sensitive-activity-policy";

// The bookkeeping files grow with deleted and archived episodes until retention trims them; a
// file far beyond that is damaged or not ours and is refused before it is read.
inline constexpr std::size_t maximumBookkeepingBytes = 64 * 1024 * 1024;

}  // namespace tallyvane::ActivityStoreFiles
