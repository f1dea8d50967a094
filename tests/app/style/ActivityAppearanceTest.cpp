#include "app/style/ActivityAppearance.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/style/ActivityPalette.h"

namespace tallyvane {
namespace {

QColor rgb(unsigned value) {
  return QColor::fromRgb(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF),
                         static_cast<int>(value & 0xFF));
}

using Scheme = ActivityAppearance::ColorScheme;

TEST(ActivityAppearanceTest, NamesTheColoursOfBothSchemes) {
  const struct {
    const char* name;
    QColor ActivityAppearance::*field;
    unsigned dark;
    unsigned light;
  } cases[] = {
      {"background", &ActivityAppearance::background, 0x181816, 0xFDFDFD},
      {"surface", &ActivityAppearance::surface, 0x242420, 0xFFFFFF},
      {"softSurface", &ActivityAppearance::softSurface, 0x30302A, 0xF7F7F7},
      {"ink", &ActivityAppearance::ink, 0xF4F3EF, 0x181816},
      {"muted", &ActivityAppearance::muted, 0xB3B1A7, 0x6E6C64},
      {"line", &ActivityAppearance::line, 0x46463D, 0xEBEBEB},
      {"accentSoft", &ActivityAppearance::accentSoft, 0x482A21, 0xFFE7DF},
      {"accentText", &ActivityAppearance::accentText, 0xFF987E, 0xE34621},
  };
  const ActivityAppearance dark(Scheme::dark);
  const ActivityAppearance light(Scheme::light);
  for (const auto& c : cases) {
    EXPECT_EQ(dark.*c.field, rgb(c.dark)) << c.name;
    EXPECT_EQ(light.*c.field, rgb(c.light)) << c.name;
    EXPECT_EQ((dark.*c.field).alpha(), 255) << c.name;
  }
  EXPECT_EQ(ActivityAppearance::accent(), rgb(0xFF5C35));
}

TEST(ActivityAppearanceTest, FollowsThePalette) {
  QPalette darkPalette;
  darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  darkPalette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  QPalette lightPalette;
  lightPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  lightPalette.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
  EXPECT_EQ(ActivityAppearance::colorScheme(darkPalette), Scheme::dark);
  EXPECT_EQ(ActivityAppearance::colorScheme(lightPalette), Scheme::light);

  QWidget widget;
  widget.setPalette(lightPalette);
  std::vector<ActivityAppearance> seen;
  ActivityAppearance::follow(widget,
                             [&seen](const ActivityAppearance& appearance) { seen.push_back(appearance); });
  widget.setPalette(darkPalette);
  widget.setPalette(lightPalette);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), ActivityAppearance(Scheme::light));
  EXPECT_NE(std::find(seen.begin(), seen.end(), ActivityAppearance(Scheme::dark)), seen.end());
  EXPECT_EQ(seen.back(), ActivityAppearance(Scheme::light));
}

TEST(ActivityAppearanceTest, ReadsOnlySixDigitHexColours) {
  EXPECT_EQ(ActivityAppearance::color("#FF5C35"), ActivityAppearance::accent());
  EXPECT_EQ(ActivityAppearance::color("#ff5c35"), ActivityAppearance::accent());
  EXPECT_EQ(ActivityAppearance::color("#000000"), rgb(0));
  EXPECT_EQ(ActivityAppearance::color("#0a0B0c"), rgb(0x0A0B0C));
  for (const char* text : {"FF5C35", "#FFF", "#FF5C3", "#GG5C35", "#FF5C355", "", "#", " #FF5C35", "#FF5C3 ",
                           "#+F5C35", "#-F5C35", "#0xFF5C"}) {
    EXPECT_EQ(ActivityAppearance::color(text), std::nullopt) << text;
  }
  EXPECT_EQ(ActivityAppearance::color("#FF5C3\xC3\xA9"), std::nullopt);
}

TEST(ActivityPaletteTest, ColoursCategoriesByTheirPlace) {
  const struct {
    const char* key;
    unsigned color;
  } cases[] = {
      {"development", 0xFF5C35},   {"support", 0xFF5C35},
      {"design", 0xD95770},        {"training", 0xD95770},
      {"writing", 0xD99428},       {"review", 0xD99428},
      {"research", 0x9A9C45},      {"personal", 0x9A9C45},
      {"communication", 0x58976D}, {"meetings", 0x419B91},
      {"planning", 0x559BC0},      {"administration", 0x647DC5},
      {"sales", 0x9270BC},         {"marketing", 0xB66D9A},
      {"unknown", 0xA66F37},       {"", 0x58976D},
      {"Development", 0x58976D},   {"gaming", 0x58976D},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ActivityPalette::color(c.key), rgb(c.color)) << c.key;
  }
}

}  // namespace
}  // namespace tallyvane
