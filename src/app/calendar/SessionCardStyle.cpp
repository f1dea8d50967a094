#include "app/calendar/SessionCardStyle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/style/ActivityPalette.h"

namespace tallyvane::SessionCardStyle {
namespace {

double frac(double x) {
  return x - std::trunc(x);
}

}  // namespace

std::string categoryLabel(std::string_view category) {
  if (category == "unknown") {
    return "Other activity";
  }
  std::string label(category);
  bool wordStart = true;
  for (char& c : label) {
    if (wordStart && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    wordStart = c == ' ' || c == '-' || c == '_';
  }
  return label;
}

double shade(bool selected, bool hovered, ActivityAppearance::ColorScheme scheme) {
  if (selected) {
    return 0.18;
  }
  if (hovered) {
    return 0.14;
  }
  return scheme == ActivityAppearance::ColorScheme::dark ? 0.16 : 0.08;
}

std::string appNames(const ActivityDay::Block& block) {
  std::string names;
  for (std::size_t i = 0; i < block.apps.size() && i < 3; ++i) {
    names += (i > 0 ? ", " : "") + block.apps[i].name;
  }
  return names;
}

std::string cardLabel(const ActivityDay::Block& block, const CalendarText& text) {
  std::vector<std::string> parts = {block.title, categoryLabel(block.category),
                                    text.timeRange(block.session.start(), block.session.end()),
                                    text.duration(std::isfinite(block.duration) ? block.duration : 0)};
  if (!block.apps.empty()) {
    parts.push_back("in " + appNames(block));
  }
  std::string label;
  for (const std::string& part : parts) {
    if (!part.empty()) {
      label += (label.empty() ? "" : ", ") + part;
    }
  }
  return label;
}

std::string toolTip(const ActivityDay::Block& block, const CalendarText& text) {
  return block.title + " · " + text.timeRange(block.session.start(), block.session.end());
}

std::array<QColor, 7> flow() {
  return {ActivityPalette::color("development"),   ActivityPalette::color("planning"),
          ActivityPalette::color("communication"), ActivityPalette::color("meetings"),
          ActivityPalette::color("writing"),       ActivityPalette::color("design"),
          ActivityPalette::color("development")};
}

SummarizingFrame summarizingFrame(double t, bool reduceMotion) {
  SummarizingFrame frame;
  if (!reduceMotion && std::isfinite(t)) {
    frame.ringAngle = frac(t * 0.25) * 360;
    const double phrase = std::fmod(std::trunc(t / 1.6), 3.0);
    frame.phrase = static_cast<int>(phrase < 0 ? phrase + 3 : phrase);
    frame.highlight = frac(t * 0.5) * 1.6 - 0.3;
  }
  const double p = frame.highlight;
  const auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
  frame.shimmerStops = {0, clamp(p - 0.12), clamp(p), clamp(p + 0.12), 1};
  return frame;
}

std::string summarizingLabel(std::string_view time) {
  return "Summarizing activity since " + std::string(time);
}

}  // namespace tallyvane::SessionCardStyle
