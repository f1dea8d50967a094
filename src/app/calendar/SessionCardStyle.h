#pragma once

#include <QColor>

#include <array>
#include <string>
#include <string_view>

#include "activity/ActivityDay.h"
#include "app/calendar/CalendarText.h"
#include "app/style/ActivityAppearance.h"

namespace tallyvane {

// The pure parts of a session card: its shade, its texts and the frames of the summarising
// placeholder's animation.
namespace SessionCardStyle {

// "Other activity" for "unknown", else every word capitalised ("Development").
std::string categoryLabel(std::string_view category);

// The tint's opacity over the card: 0.18 selected, 0.14 hovered, else 0.16 dark and 0.08 light.
double shade(bool selected, bool hovered, ActivityAppearance::ColorScheme scheme);

// What a screen reader says of a card: title, category, time range, duration and "in" the first
// three applications, the empty parts left out, joined with ", ".
std::string cardLabel(const ActivityDay::Block& block, const CalendarText& text);

// The tooltip: title, " · ", time range.
std::string toolTip(const ActivityDay::Block& block, const CalendarText& text);

// The names of the first three applications, joined with ", ".
std::string appNames(const ActivityDay::Block& block);

// The placeholder's seven ring colours and three phrases.
std::array<QColor, 7> flow();
inline constexpr std::array<const char*, 3> phrases = {"Reviewing activity", "Summarizing your work",
                                                       "Matching a project"};

// One frame of the summarising placeholder at `t` seconds since 2001-01-01T00:00:00Z.
struct SummarizingFrame {
  double ringAngle = 0;  // degrees, one turn every 4 s
  int phrase = 1;        // index into `phrases`, each shown 1.6 s
  double highlight = 1.5;
  std::array<double, 5> shimmerStops{};  // positions of muted, muted, ink, muted, muted

  bool operator==(const SummarizingFrame&) const = default;
};
// Non-finite times and reduced motion give the still frame: angle 0, "Summarizing your work",
// the highlight past the end.
SummarizingFrame summarizingFrame(double t, bool reduceMotion);

// The placeholder's accessibility label: "Summarizing activity since " and the start time.
std::string summarizingLabel(std::string_view time);

}  // namespace SessionCardStyle
}  // namespace tallyvane
