#include "foundation/LinuxWords.h"

#include <array>

namespace tallyvane::LinuxWords {
namespace {

constexpr std::array<Replacement, 30> table = {{
    {"Screen Recording access is required. Turn it on in System Settings, then reopen Tallyvane.",
     "Screen Recording access is required. Turn it on in Settings, then reopen Tallyvane."},
    // On X11 the display server answers the screen access check.
    {"macOS has not finished checking screen access. Tallyvane will retry. If this continues, quit and "
     "reopen Tallyvane.",
     "The display server has not finished checking screen access. Tallyvane will retry. If this "
     "continues, quit and reopen Tallyvane."},
    {"Couldn\u2019t access your Tallyvane sign-in in Keychain.",
     "Couldn\u2019t access your Tallyvane sign-in in the keyring."},
    {"Couldn\u2019t save your sign-in in Keychain. Try again.",
     "Couldn\u2019t save your sign-in in the keyring. Try again."},
    {"Some activity could not be organized. It is still saved on this Mac.",
     "Some activity could not be organized. It is still saved on this computer."},
    {"Signed out. Couldn\u2019t remove the saved sign-in from this Mac.",
     "Signed out. Couldn\u2019t remove the saved sign-in from this computer."},
    {"Timers and Auto Track on this Mac now use this workspace.",
     "Timers and Auto Track on this computer now use this workspace."},
    // The workspace name follows in place of "%1".
    {"Timers and Auto Track on this Mac move to %1", "Timers and Auto Track on this computer move to %1"},
    {"Your activity is saved on this Mac. Tallyvane will reconnect automatically.",
     "Your activity is saved on this computer. Tallyvane will reconnect automatically."},
    {"Couldn\u2019t change launch at login. Check Login Items in System Settings.",
     "Couldn\u2019t change launch at login. Check Startup Applications in Settings."},
    {"macOS could not validate screen access. Tallyvane will retry; reopen it if this continues.",
     "The display server could not validate screen access. Tallyvane will retry; reopen it if this "
     "continues."},
    {"Allow screen access in System Settings to continue collecting activity.",
     "Allow screen access in Settings to continue collecting activity."},
    {"Couldn\u2019t save activity on this Mac. Check available storage.",
     "Couldn\u2019t save activity on this computer. Check available storage."},
    {"This also deletes the activity from Tallyvane when this Mac next syncs.",
     "This also deletes the activity from Tallyvane when this computer next syncs."},
    // The calendar zooms with Ctrl or Alt held where the other platform used Command or Option.
    {"Hold Command or Option and scroll over the calendar to zoom",
     "Hold Ctrl or Alt and scroll over the calendar to zoom"},
    // The other platform's menu bar is the panel that holds the tray, and its Dock is the taskbar.
    {"Sign in to start timers from your menu bar and let Auto Track fill in your day.",
     "Sign in to start timers from your panel and let Auto Track fill in your day."},
    {"Tallyvane lives in your menu bar. Click the sundial to start a timer, and Auto Track fills in your "
     "day as you work.",
     "Tallyvane lives in your panel. Click the sundial to start a timer, and Auto Track fills in your day "
     "as you work."},
    {"Tallyvane lives in your menu bar. Click the sundial to start a timer. Turn on Auto Track anytime "
     "from the menu.",
     "Tallyvane lives in your panel. Click the sundial to start a timer. Turn on Auto Track anytime from "
     "the menu."},
    {"Couldn\u2019t reopen Tallyvane. Quit it from the menu bar and open it again.",
     "Couldn\u2019t reopen Tallyvane. Quit it from the panel and open it again."},
    {"Menu bar while a timer runs", "Panel while a timer runs"},
    {"Menu bar when no timer runs", "Panel when no timer runs"},
    {"Items for the menu bar", "Items for the panel"},
    {"Menu bar preview", "Panel preview"},
    {"Drag items into the menu bar. Drag them back here to remove them.",
     "Drag items into the panel. Drag them back here to remove them."},
    {"Menu Bar", "Panel"},
    {"Show in Menu Bar", "Show in Panel"},
    {"Show in Dock", "Show in Taskbar"},
    {"Always, while Tallyvane isn\u2019t in the menu bar.",
     "Always, while Tallyvane isn\u2019t in the panel."},
    {"Save screenshots on this Mac", "Save screenshots on this computer"},
    // The default exclusions' name for the keyring tools (Seahorse, KWallet Manager) when none is
    // installed.
    {"Keychain Access", "Keyring manager"},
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
