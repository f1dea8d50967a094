#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StrictJson.h"
#include "store/FileMemo.h"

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

// A bookkeeping file's list, each item decoded by `decodeItem`; empty when the file is missing.
// The list is decoded again only when the file changed.
template <class Item, class DecodeItem>
std::vector<Item> readList(FileMemo& files, const std::filesystem::path& path, DecodeItem decodeItem) {
  return files
      .decodedIfPresent<std::vector<Item>>(path, maximumBookkeepingBytes,
                                           [&decodeItem](const std::string& content) {
                                             return StrictJson::asArray(StrictJson::parse(content),
                                                                        decodeItem);
                                           })
      .value_or(std::vector<Item>{});
}

}  // namespace tallyvane::ActivityStoreFiles
