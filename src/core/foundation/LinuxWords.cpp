#include "foundation/LinuxWords.h"

#include <array>

namespace tallyvane::LinuxWords {
namespace {

constexpr std::array<Replacement, 2> table = {{
    {"Screen Recording access is required. Turn it on in System Settings, then reopen Tallyvane.",
     "Screen Recording access is required. Turn it on in Settings, then reopen Tallyvane."},
    // On X11 the display server answers the screen access check.
    {"macOS has not finished checking screen access. Tallyvane will retry. If this continues, quit and "
     "reopen Tallyvane.",
     "The display server has not finished checking screen access. Tallyvane will retry. If this "
     "continues, quit and reopen Tallyvane."},
}};

}  // namespace

std::span<const Replacement> replacements() {
  return table;
}

std::string_view sentence(std::string_view original) {
  for (const Replacement& replacement : table) {
    if (replacement.original == original) {
      return replacement.onLinux;
    }
  }
  return original;
}

}  // namespace tallyvane::LinuxWords
