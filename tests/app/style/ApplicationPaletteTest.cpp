#include "app/style/ApplicationPalette.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <optional>

#include "app/style/ActivityAppearance.h"
#include "app/style/AppearancePreference.h"

namespace tallyvane {
namespace {

using Scheme = ActivityAppearance::ColorScheme;

QPalette darkToolkit() {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  return palette;
}

// The application's palette follows the wish only where the toolkit's is the other scheme, and the
// toolkit's comes back once they agree, the wish goes or the follower ends.
TEST(ApplicationPaletteTest, StandsInForTheToolkitsPaletteOnlyWhileTheWishDisagrees) {
  const QPalette original = QApplication::palette();
  ASSERT_EQ(ActivityAppearance::colorScheme(original), Scheme::light);
  const struct {
    const char* name;
    QPalette toolkit;
    std::optional<Scheme> wish;
    bool replaced;
  } cases[] = {
      {"no wish", original, std::nullopt, false},
      {"light wish, light toolkit", original, Scheme::light, false},
      {"dark wish, light toolkit", original, Scheme::dark, true},
      {"light wish, dark toolkit", darkToolkit(), Scheme::light, true},
      {"dark wish, dark toolkit", darkToolkit(), Scheme::dark, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QApplication::setPalette(c.toolkit);
    {
      FixedAppearancePreference preference(c.wish);
      const ApplicationPalette follower(preference);
      const QPalette shown = QApplication::palette();
      if (c.replaced) {
        const ActivityAppearance appearance(*c.wish);
        EXPECT_EQ(shown.color(QPalette::Window), appearance.background);
        EXPECT_EQ(shown.color(QPalette::WindowText), appearance.ink);
        EXPECT_EQ(shown.color(QPalette::ButtonText), appearance.ink);
        EXPECT_EQ(shown.color(QPalette::Button), appearance.softSurface);
        EXPECT_EQ(shown.color(QPalette::Base), appearance.surface);
        EXPECT_EQ(shown.color(QPalette::Disabled, QPalette::ButtonText), appearance.muted);
      } else {
        EXPECT_EQ(shown, c.toolkit);
      }
      // Once the wish goes, the toolkit's palette is back.
      preference.setColorScheme(std::nullopt);
      EXPECT_EQ(QApplication::palette(), c.toolkit);
      preference.setColorScheme(c.wish);
      EXPECT_EQ(QApplication::palette() == c.toolkit, !c.replaced);
    }
    EXPECT_EQ(QApplication::palette(), c.toolkit) << "the follower's end gives the toolkit's palette back";
  }
  QApplication::setPalette(original);
}

// What the palette stands in for is the toolkit's, never our own: a change of the motion wish alone
// keeps the dark palette, and a direct switch to light gives the toolkit's palette back.
TEST(ApplicationPaletteTest, ComparesTheWishWithTheToolkitsPaletteNotItsOwn) {
  const QPalette original = QApplication::palette();
  {
    FixedAppearancePreference preference(Scheme::dark);
    const ApplicationPalette follower(preference);
    const QColor dark = ActivityAppearance(Scheme::dark).background;
    ASSERT_EQ(QApplication::palette().color(QPalette::Window), dark);
    preference.setReduceMotion(true);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark);
    preference.setColorScheme(Scheme::light);
    EXPECT_EQ(QApplication::palette(), original);
  }
  QApplication::setPalette(original);
}

}  // namespace
}  // namespace tallyvane
