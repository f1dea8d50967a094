#include "app/style/AppearancePreference.h"

#include <QPalette>

namespace tallyvane {

AppearancePreference::~AppearancePreference() = default;

ActivityAppearance::ColorScheme AppearancePreference::scheme(const QPalette& palette) const {
  if (std::optional<ActivityAppearance::ColorScheme> wished = colorScheme()) {
    return *wished;
  }
  return ActivityAppearance::colorScheme(palette);
}

FixedAppearancePreference::FixedAppearancePreference(std::optional<ActivityAppearance::ColorScheme> scheme,
                                                     bool reduceMotion, QObject* parent)
    : AppearancePreference(parent), scheme_(scheme), reduceMotion_(reduceMotion) {}

void FixedAppearancePreference::setColorScheme(std::optional<ActivityAppearance::ColorScheme> scheme) {
  scheme_ = scheme;
  Q_EMIT changed();
}

void FixedAppearancePreference::setReduceMotion(bool reduce) {
  reduceMotion_ = reduce;
  Q_EMIT changed();
}

}  // namespace tallyvane
