#include "app/activity/WorkspaceSwitchBanner.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/activity/ActivitySymbol.h"

namespace tallyvane {
namespace {

// The symbol as it should look, painted on the banner's fill.
QImage expectedSymbol(ActivitySymbol::Shape shape, const QColor& color, const QColor& fill, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  QPainter painter(&image);
  ActivitySymbol::paint(painter, shape, QRectF(QPoint(0, 0), size), color);
  return image;
}

// A failed switch reads as a failure and a successful one as a success, in both schemes: the fill,
// the symbol and its colour, the line below and the texts' colours are the notice's look.
TEST(WorkspaceSwitchBannerTest, AFailureShowsAMutedWarningOnTheSoftSurfaceAndASuccessAnAccentCheck) {
  using Shape = ActivitySymbol::Shape;
  for (const auto scheme : {ActivityAppearance::ColorScheme::light, ActivityAppearance::ColorScheme::dark}) {
    const ActivityAppearance appearance(scheme);
    struct Case {
      bool failed;
      QColor fill;
      Shape shape;
      QColor symbol;
    };
    for (const Case& c :
         {Case{true, appearance.softSurface, Shape::warning, appearance.muted},
          Case{false, appearance.accentSoft, Shape::checkCircle, ActivityAppearance::accent()}}) {
      SCOPED_TRACE(std::string(c.failed ? "failed" : "switched") +
                   (scheme == ActivityAppearance::ColorScheme::dark ? ", dark" : ", light"));
      WorkspaceSwitchBanner banner([] {});
      banner.setAppearance(appearance);
      const std::string title =
          c.failed ? "Couldn\u2019t switch to Bright Ideas. Try again." : "Switched to Acme";
      banner.setNotice(WorkspaceSwitchNotice{Uuid::random(), title, std::nullopt, c.failed});
      banner.resize(600, banner.sizeHint().height());
      const QImage shown = banner.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

      EXPECT_EQ(shown.pixelColor(2, 2), c.fill);
      EXPECT_EQ(shown.pixelColor(shown.width() / 2, 2), c.fill);
      EXPECT_EQ(shown.pixelColor(2, shown.height() - 1), appearance.line);

      const auto* symbol = banner.findChild<ActivitySymbol*>();
      ASSERT_NE(symbol, nullptr);
      const QImage drawn = shown.copy(symbol->geometry());
      EXPECT_EQ(drawn, expectedSymbol(c.shape, c.symbol, c.fill, symbol->size()));

      EXPECT_EQ(banner.titleLabel().palette().color(QPalette::WindowText), appearance.ink);
      EXPECT_EQ(banner.titleLabel().text(), QString::fromStdString(title));
      EXPECT_FALSE(banner.detailLabel().isVisibleTo(&banner));
      EXPECT_EQ(banner.dismissButton().size(), QSize(22, 22));
    }
  }
}

}  // namespace
}  // namespace tallyvane
