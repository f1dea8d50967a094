#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the small ini-style files of the desktop: desktop entries in the XDG data folders and
// a sandbox's record. Plain file reading, safe on any thread.
namespace tallyvane::DesktopEntryFiles {

// Desktop entries and sandbox records are small; anything larger is not one.
inline constexpr std::size_t largestFile = 64 * 1024;

// The bytes of a regular file of at most `largestFile` bytes; none otherwise or when unreadable.
std::optional<std::string> readSmall(const std::filesystem::path& path);

// The untranslated value of `key` in the group named `group` ("Desktop Entry"), trimmed.
std::optional<std::string> value(std::string_view text, std::string_view group, std::string_view key);

// `$XDG_DATA_HOME` (else ~/.local/share) and then `$XDG_DATA_DIRS` (else /usr/local/share and
// /usr/share); relative entries are ignored, as the base-directory rules say.
std::vector<std::filesystem::path> dataFolders();

}  // namespace tallyvane::DesktopEntryFiles
