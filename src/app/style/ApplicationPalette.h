#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

namespace tallyvane {

class AppearancePreference;

// Keeps the application's palette in the colour scheme the desktop wishes. Qt 6.4 cannot ask the
// desktop for its scheme, so a dark wish would otherwise meet the toolkit's light palette, and
// every control drawn from the palette (labels, buttons, fields, lists, dialogs, menus) would keep
// dark text on the views' dark grounds. While the wish and the palette disagree, the palette is
// the wished scheme's `ActivityAppearance::palette`; once they agree again, or the wish is gone,
// the palette the toolkit gave comes back. Main thread only; one per application.
class ApplicationPalette final : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationPalette(const AppearancePreference& preference, QObject* parent = nullptr);
  ~ApplicationPalette() override;

 private:
  void apply();

  const AppearancePreference& preference_;
  // The toolkit's palette while ours stands in for it.
  std::optional<QPalette> displaced_;
};

}  // namespace tallyvane
