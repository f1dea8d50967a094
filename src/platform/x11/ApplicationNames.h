#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::ApplicationNames {

// Where Linux keeps what an application is called: the Flatpak sandbox's own record, and desktop
// entries in the XDG data folders. Every name read here is checked with the application
// identifier rule before it becomes part of a path.

// The Flatpak application id of a process: from its sandbox's .flatpak-info, else from its
// systemd scope name (app-flatpak-<id>-<n>.scope). Nothing for processes outside Flatpak.
std::optional<std::string> flatpakId(std::int64_t processIdentifier,
                                     const std::filesystem::path& procRoot = "/proc");

// The application id inside a .flatpak-info text.
std::optional<std::string> flatpakIdFromInfo(std::string_view info);
// The application id inside a /proc/<pid>/cgroup text.
std::optional<std::string> flatpakIdFromCgroup(std::string_view cgroup);

// The XDG data folders, most important first: $XDG_DATA_HOME (or ~/.local/share), then
// $XDG_DATA_DIRS (or /usr/local/share and /usr/share).
std::vector<std::filesystem::path> dataFolders();

// The Name of the desktop entry <id>.desktop in the first data folder that has one; nothing when
// no folder has it or the id is not a valid application identifier.
std::optional<std::string> desktopEntryName(std::string_view desktopId,
                                            const std::vector<std::filesystem::path>& folders);

// The Name key of the [Desktop Entry] group (the untranslated one).
std::optional<std::string> nameFromDesktopEntry(std::string_view entry);

}  // namespace tallyvane::ApplicationNames
