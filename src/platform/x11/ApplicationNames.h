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

// What a window says about the application that owns it; empty text where it says nothing.
struct WindowNames {
  std::string flatpakId;         // the sandbox's application id, for a Flatpak process
  std::string gtkApplicationId;  // _GTK_APPLICATION_ID
  std::string kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE, with or without ".desktop"
  std::string wmClassClass;      // the class part of WM_CLASS
  std::string wmClassInstance;   // the instance part of WM_CLASS

  bool operator==(const WindowNames&) const = default;
};

// The names of the application, most specific first: the desktop ids (Flatpak, GTK, KDE without
// ".desktop"), then the WM_CLASS class and instance. `desktopIds`, when given, receives how many
// of the leading names are desktop ids.
std::vector<std::string> namesMostSpecificFirst(const WindowNames& window, std::size_t* desktopIds = nullptr);

// The one identity rule of an application on X11, shared by the capture (its application
// identifier, so a change of application is told the same way everywhere) and the front-application
// watch: this application's own identifier for a window of this very process (`owner`, the
// window's owning process), so its own windows are private whatever their names say; else the
// identity table's identifier for the first name it knows, else the first valid application
// identifier among the names, else empty text.
std::string applicationIdentity(const WindowNames& window, std::int64_t owner);

}  // namespace tallyvane::ApplicationNames
