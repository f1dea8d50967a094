#pragma once

#include <span>
#include <string_view>

namespace tallyvane::LinuxWords {

// Sentences a user reads keep their wording, except that places and things of another desktop
// platform become the Linux ones. The replacements live in this one table (and in
// docs/linux-words.md) so every screen says "Settings", "this computer", "the keyring",
// "Startup Applications", "the panel" and "the taskbar" the same way.

inline constexpr std::string_view settings = "Settings";
inline constexpr std::string_view thisComputer = "this computer";
inline constexpr std::string_view keyring = "the keyring";
inline constexpr std::string_view startupApplications = "Startup Applications";
inline constexpr std::string_view panel = "the panel";
inline constexpr std::string_view taskbar = "the taskbar";

struct Replacement {
  std::string_view original;
  std::string_view onLinux;
};

// Every replaced sentence, whole.
std::span<const Replacement> replacements();

// The sentence as a Linux user reads it; a sentence without a replacement comes back unchanged.
std::string_view sentence(std::string_view original);

}  // namespace tallyvane::LinuxWords
