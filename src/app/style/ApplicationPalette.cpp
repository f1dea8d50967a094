#include "app/style/ApplicationPalette.h"

#include <QApplication>

#include "app/style/ActivityAppearance.h"
#include "app/style/AppearancePreference.h"

namespace tallyvane {

ApplicationPalette::ApplicationPalette(const AppearancePreference& preference, QObject* parent)
    : QObject(parent), preference_(preference) {
  connect(&preference_, &AppearancePreference::changed, this, &ApplicationPalette::apply);
  apply();
}

ApplicationPalette::~ApplicationPalette() {
  if (displaced_) {
    QApplication::setPalette(*displaced_);
  }
}

void ApplicationPalette::apply() {
  const QPalette toolkit = displaced_.value_or(QApplication::palette());
  const std::optional<ActivityAppearance::ColorScheme> wished = preference_.colorScheme();
  if (!wished || *wished == ActivityAppearance::colorScheme(toolkit)) {
    if (displaced_) {
      QApplication::setPalette(*displaced_);
      displaced_.reset();
    }
    return;
  }
  displaced_ = toolkit;
  QApplication::setPalette(ActivityAppearance(*wished).palette(toolkit));
}

}  // namespace tallyvane
