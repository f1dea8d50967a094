#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tallyvane {

// Small questions and removals about entries of the stores' folders. None of them follows a
// symbolic link unless its name says so; only a missing entry counts as absent, and every other
// failure is a thrown FileError, never taken for absence.
namespace Files {

// The content of the regular file at `path` (read as `AtomicFile::readFile` reads), or nothing
// when there is no file.
std::optional<std::string> readIfPresent(const std::filesystem::path& path, std::size_t maxSize);

// The kind of the entry at `path` (the entry itself, a link as a link), or nothing when there is
// none.
std::optional<std::filesystem::file_type> entryType(const std::filesystem::path& path);

// Whether anything is at `path`.
bool entryExists(const std::filesystem::path& path);

// Whether anything is at `path`, following a link: a link whose target is missing is nothing. A
// probe that fails otherwise (a loop of links, a folder on the way that cannot be searched) says
// nothing about the entry and is thrown.
bool existsFollowingLinks(const std::filesystem::path& path);

// The size of a regular file at `path`; anything else (a folder, a link) counts as nothing.
std::int64_t regularFileSize(const std::filesystem::path& path);

// Removes the entry at `path` when there is one (a link itself, never its target).
void removeIfPresent(const std::filesystem::path& path);

// Removes the entry at `path` whatever it is; a folder goes with everything in it, and a link
// goes without its target.
void removeEntry(const std::filesystem::path& path);

// Removes `path` when it is a regular file with one of `AtomicFile`'s temporary names: a leftover
// of an interrupted write in a folder nobody else writes to. Best effort.
void removeIfTemporary(const std::filesystem::path& path);

}  // namespace Files
}  // namespace tallyvane
