#pragma once

#include <QObject>

#include <optional>

#include "app/style/ActivityAppearance.h"

class QPalette;
class QWidget;

namespace tallyvane {

// The desktop's wishes for colour scheme and motion, which Qt 6.4 cannot ask for. Every view of
// the calendar and the activity window reads its scheme and whether it may animate here. Main
// thread only; `changed` fires after either wish changed.
class AppearancePreference : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~AppearancePreference() override;

  // Light or dark as the desktop asks; nothing when it expresses no wish.
  virtual std::optional<ActivityAppearance::ColorScheme> colorScheme() const = 0;
  // The desktop asks for no animations.
  virtual bool reduceMotion() const = 0;

  // The desktop's scheme, else the one the palette shows (a dark window behind light text).
  ActivityAppearance::ColorScheme scheme(const QPalette& palette) const;
  ActivityAppearance appearance(const QPalette& palette) const { return ActivityAppearance(scheme(palette)); }
  // How long an animation of `milliseconds` runs: not at all while motion is reduced.
  int duration(int milliseconds) const { return reduceMotion() ? 0 : milliseconds; }

 Q_SIGNALS:
  void changed();
};

// A preference that says what it is told: for tests, and where no desktop portal answers.
class FixedAppearancePreference final : public AppearancePreference {
  Q_OBJECT

 public:
  explicit FixedAppearancePreference(std::optional<ActivityAppearance::ColorScheme> scheme = std::nullopt,
                                     bool reduceMotion = false, QObject* parent = nullptr);

  std::optional<ActivityAppearance::ColorScheme> colorScheme() const override { return scheme_; }
  bool reduceMotion() const override { return reduceMotion_; }

  void setColorScheme(std::optional<ActivityAppearance::ColorScheme> scheme);
  void setReduceMotion(bool reduce);

 private:
  std::optional<ActivityAppearance::ColorScheme> scheme_;
  bool reduceMotion_ = false;
};

}  // namespace tallyvane
