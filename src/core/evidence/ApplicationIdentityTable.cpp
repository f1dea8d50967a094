#include "evidence/ApplicationIdentityTable.h"

#include <array>

#include "activity/ActivityApplicationIdentifier.h"
#include "foundation/Text.h"

namespace tallyvane::ApplicationIdentityTable {
namespace {

constexpr std::array<Entry, 52> table = {{
    // Password managers and authenticators.
    {"org.keepassxc.keepassxc", "org.keepassxc.KeePassXC"},
    {"keepassxc", "org.keepassxc.KeePassXC"},
    {"com.bitwarden.desktop", "com.bitwarden.desktop"},
    {"bitwarden", "com.bitwarden.desktop"},
    {"1password", "com.1password.1password"},
    {"com.onepassword.onepassword", "com.1password.1password"},
    {"enpass", "in.sinew.enpass"},
    {"proton pass", "me.proton.pass"},
    {"proton-pass", "me.proton.pass"},
    {"me.proton.pass", "me.proton.pass"},
    {"nordpass", "com.nordsec.nordpass"},
    {"com.nordpass.nordpass", "com.nordsec.nordpass"},
    {"keeper password manager", "com.keepersecurity.passwordmanager"},
    {"keeperpasswordmanager", "com.keepersecurity.passwordmanager"},
    {"authy", "com.authy.authy"},
    {"authy desktop", "com.authy.authy"},
    {"com.yubico.authenticator", "com.yubico.authenticator"},
    {"yubico authenticator", "com.yubico.authenticator"},
    {"yubioath-desktop", "com.yubico.authenticator"},
    // The system's password and keyring tools.
    {"org.gnome.seahorse.application", "com.apple.keychainaccess"},
    {"seahorse", "com.apple.keychainaccess"},
    {"org.kde.kwalletmanager5", "com.apple.keychainaccess"},
    {"kwalletmanager5", "com.apple.keychainaccess"},
    {"kwalletmanager", "com.apple.keychainaccess"},
    // The system's password prompts.
    {"gcr-prompter", "com.apple.securityagent"},
    {"polkit-gnome-authentication-agent-1", "com.apple.securityagent"},
    {"polkit-kde-authentication-agent-1", "com.apple.securityagent"},
    {"lxpolkit", "com.apple.securityagent"},
    {"ssh-askpass", "com.apple.securityagent"},
    // Browsers whose private windows the title rules catch.
    {"org.mozilla.firefox", "org.mozilla.firefox"},
    {"firefox", "org.mozilla.firefox"},
    {"firefox-esr", "org.mozilla.firefox"},
    {"org.chromium.chromium", "org.chromium.Chromium"},
    {"chromium", "org.chromium.Chromium"},
    {"chromium-browser", "org.chromium.Chromium"},
    {"com.google.chrome", "com.google.Chrome"},
    {"google-chrome", "com.google.Chrome"},
    {"google-chrome-stable", "com.google.Chrome"},
    {"com.brave.browser", "com.brave.Browser"},
    {"brave-browser", "com.brave.Browser"},
    {"com.microsoft.edge", "com.microsoft.edgemac"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"com.vivaldi.vivaldi", "com.vivaldi.Vivaldi"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"},
    {"com.opera.opera", "com.operasoftware.Opera"},
    {"opera", "com.operasoftware.Opera"},
    {"app.zen_browser.zen", "app.zen-browser.zen"},
    {"zen", "app.zen-browser.zen"},
    {"org.torproject.torbrowser-launcher", "org.torproject.torbrowser"},
    {"tor browser", "org.torproject.torbrowser"},
    {"net.waterfox.waterfox", "net.waterfox.waterfox"},
    {"waterfox", "net.waterfox.waterfox"},
}};

}  // namespace

std::span<const Entry> entries() {
  return table;
}

std::optional<std::string_view> identifier(std::string_view linuxName) {
  if (linuxName.empty()) {
    return std::nullopt;
  }
  const std::string lowered = Text::lowercased(linuxName);
  for (const Entry& entry : table) {
    if (entry.linuxName == lowered) {
      return entry.identifier;
    }
  }
  return std::nullopt;
}

std::string identity(std::span<const std::string> namesMostSpecificFirst) {
  for (const std::string& name : namesMostSpecificFirst) {
    if (const auto listed = identifier(name)) {
      return std::string(*listed);
    }
  }
  for (const std::string& name : namesMostSpecificFirst) {
    if (ActivityApplicationIdentifier::isValid(name)) {
      return name;
    }
  }
  return {};
}

}  // namespace tallyvane::ApplicationIdentityTable
