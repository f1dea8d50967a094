#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "activity/Classification.h"
#include "activity/Observation.h"

namespace tallyvane::SensitiveActivity {

// Privacy rules that turn activity into private time before any evidence of it is kept or sent.

enum class Reason {
  sensitiveApplication,
  privateWindow,
};

std::string_view rawValue(Reason reason);
std::optional<Reason> reasonFromRawValue(std::string_view text);

// Bundle-identifier prefixes, lower case. An entry ending in "." covers the identifiers under it;
// any other entry covers every identifier that begins with it.
inline constexpr std::array<std::string_view, 22> sensitiveApplications = {
    "com.1password.",
    "com.agilebits.onepassword",
    "com.apple.passwords",
    "com.bitwarden.",
    "com.dashlane.",
    "com.lastpass.",
    "org.keepassxc.",
    "com.keepassium.",
    "com.keepersecurity.",
    "com.callpod.keeper",
    "in.sinew.enpass",
    "me.proton.pass",
    "com.nordsec.nordpass",
    "com.siber.roboform",
    "com.markmcguill.strongbox",
    "com.outercorner.secrets",
    "com.authy.",
    "com.twilio.authy",
    "com.yubico.",
    "com.apple.keychainaccess",
    "com.apple.securityagent",
    "com.apple.platformsso",
};

inline constexpr std::array<std::string_view, 14> browsers = {
    "com.apple.safari",      "com.google.chrome", "org.chromium.",       "com.brave.browser",
    "com.microsoft.edgemac", "org.mozilla.",      "company.thebrowser.", "com.vivaldi.",
    "com.operasoftware.",    "app.zen-browser.",  "com.kagi.kagimacos",  "org.torproject.",
    "net.waterfox.",         "com.duckduckgo.",
};

// Raised whenever the rules change, so stored observations are swept again under the new rules.
inline constexpr int policyVersion = 1;

// The options of the explicit-content question with their descriptions.
const std::map<std::string, std::string>& contentCriteria();

// Probability mass on options other than "none" at which an answer counts as explicit.
inline constexpr double contentThreshold = 0.5;

// `sensitiveApplication` for a sensitive application; never `privateWindow`.
std::optional<Reason> reason(std::string_view bundleIdentifier);
// The full rule: a sensitive application, or a browser showing a private window.
std::optional<Reason> reason(std::string_view bundleIdentifier, std::string_view windowTitle);
std::optional<Reason> reason(const Observation& observation);

// Whether the answer to the explicit-content question makes the observation private.
bool excludes(const Classification& classification);

// Whether the lower-cased identifier starts with one of the prefixes; an empty one matches nothing.
bool matches(std::string_view bundleIdentifier, std::span<const std::string_view> prefixes);
bool isPrivateWindowTitle(std::string_view title);

}  // namespace tallyvane::SensitiveActivity
