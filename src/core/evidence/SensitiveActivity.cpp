#include "evidence/SensitiveActivity.h"

#include <cmath>

#include "foundation/Text.h"

namespace tallyvane::SensitiveActivity {

std::string_view rawValue(Reason reason) {
  switch (reason) {
    case Reason::sensitiveApplication:
      return "sensitiveApplication";
    case Reason::privateWindow:
      return "privateWindow";
  }
  return {};
}

std::optional<Reason> reasonFromRawValue(std::string_view text) {
  for (Reason reason : {Reason::sensitiveApplication, Reason::privateWindow}) {
    if (text == rawValue(reason)) {
      return reason;
    }
  }
  return std::nullopt;
}

const std::map<std::string, std::string>& contentCriteria() {
  static const std::map<std::string, std::string> criteria = {
      {"none",
       "No sexually explicit material is visible. Work that only discusses the topic, such as news, policy "
       "or "
       "moderation guidelines, is none."},
      {"adult", "Sexually explicit or pornographic material, or an adult-only website or service."},
  };
  return criteria;
}

bool matches(std::string_view bundleIdentifier, std::span<const std::string_view> prefixes) {
  if (bundleIdentifier.empty()) {
    return false;
  }
  const std::string lowered = Text::lowercased(bundleIdentifier);
  for (std::string_view prefix : prefixes) {
    if (lowered.starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

bool isPrivateWindowTitle(std::string_view title) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(title);
  return trimmed.ends_with("private browsing") || trimmed.ends_with("(incognito)") ||
         trimmed.ends_with("(private)") || trimmed.find("inprivate") != std::string::npos;
}

std::optional<Reason> reason(std::string_view bundleIdentifier) {
  if (matches(bundleIdentifier, sensitiveApplications)) {
    return Reason::sensitiveApplication;
  }
  return std::nullopt;
}

std::optional<Reason> reason(std::string_view bundleIdentifier, std::string_view windowTitle) {
  if (matches(bundleIdentifier, sensitiveApplications)) {
    return Reason::sensitiveApplication;
  }
  if (!matches(bundleIdentifier, browsers)) {
    return std::nullopt;
  }
  if (isPrivateWindowTitle(Text::lowercased(windowTitle))) {
    return Reason::privateWindow;
  }
  return std::nullopt;
}

std::optional<Reason> reason(const Observation& observation) {
  return reason(observation.bundleIdentifier, observation.windowTitle);
}

bool excludes(const Classification& classification) {
  if (!classification.sensitive) {
    return false;
  }
  double sum = 0;
  for (const auto& [option, probability] : classification.sensitive->probabilities) {
    if (option != "none") {
      sum += probability;
    }
  }
  // A sum that is not a number compares false and so stays below the threshold.
  return sum >= contentThreshold;
}

}  // namespace tallyvane::SensitiveActivity
