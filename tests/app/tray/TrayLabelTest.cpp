#include "app/tray/TrayLabel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "MenuRows.h"

namespace tallyvane {
namespace {

const Date start(800000000);

// The strip's values for a timer that started at `start`.
std::function<MenuBarValues(Date)> valuesFor(std::optional<RunningTimer> timer, bool showsSeconds = false) {
  return [timer, showsSeconds](Date at) {
    MenuBarValues v;
    v.timer = timer;
    v.showsSeconds = showsSeconds;
    if (timer) {
      v.elapsedSeconds = MenuBarValues::elapsedBetween(start, at);
    }
    return v;
  };
}

TrayLabelState labelState(bool running, bool warning, Date minute, Date second, bool showsSeconds = false) {
  TrayLabelState s;
  s.minuteClock = minute;
  s.secondsClock = second;
  s.running = running;
  s.warning = warning;
  s.layout = MenuBarLayout::standard();
  s.valuesAt =
      valuesFor(running ? std::optional(test::timer("Website", "Studio")) : std::nullopt, showsSeconds);
  return s;
}

TEST(TrayLabelTest, DrawsAtTheLaterClockWithTheRenderingModeOfTheState) {
  struct Case {
    const char* name;
    TrayLabelState state;
    Date drawnAt;
    bool isTemplate;
    std::vector<std::string> segments;
    std::string spoken;
  };
  const std::vector<Case> cases = {
      {"idle, empty layout",
       labelState(false, false, start, start),
       start,
       true,
       {},
       "Tallyvane, no timer running"},
      {"running, seconds clock standing still",
       labelState(true, false, start + 125, start + 3),
       start + 125,
       false,
       {"2m"},
       ""},
      {"running, seconds clock ahead",
       labelState(true, false, start + 120, start + 185, true),
       start + 185,
       false,
       {"00:03:05"},
       ""},
      {"running after a failure", labelState(true, true, start + 60, start), start + 60, true, {"1m"}, ""},
  };
  for (const Case& c : cases) {
    const TrayLabelFrame frame = TrayLabel::frame(c.state);
    EXPECT_EQ(frame.drawnAt, c.drawnAt) << c.name;
    EXPECT_EQ(frame.isTemplate, c.isTemplate) << c.name;
    EXPECT_EQ(frame.text.segments, c.segments) << c.name;
    if (!c.spoken.empty()) {
      EXPECT_EQ(frame.text.accessibilityLabel, c.spoken) << c.name;
    } else {
      EXPECT_EQ(frame.text.accessibilityLabel.rfind("Tallyvane, timer running, ", 0), 0u) << c.name;
    }
  }
}

TEST(TrayLabelTest, SendsOnlyChangedPictures) {
  TrayLabelState current = labelState(false, false, start, start);
  TrayLabel label([&] { return current; }, false);
  QSignalSpy sent(&label, &TrayLabel::pictureChanged);

  label.refresh();
  ASSERT_EQ(sent.size(), 1);
  const auto idle = sent.at(0).at(0).value<TrayPicture>();
  EXPECT_FALSE(idle.label);
  EXPECT_EQ(idle.toolTip, QStringLiteral("Tallyvane, no timer running"));
  EXPECT_TRUE(idle.isTemplate);
  EXPECT_EQ(idle.icon2x.height(), 2 * idle.icon.height());

  label.refresh();
  EXPECT_EQ(sent.size(), 1) << "an unchanged picture is not sent again";

  current = labelState(true, false, start + 61, start);
  label.refresh();
  ASSERT_EQ(sent.size(), 2);
  const auto running = sent.at(1).at(0).value<TrayPicture>();
  ASSERT_TRUE(running.label);
  EXPECT_FALSE(running.isTemplate);
  EXPECT_EQ(running.labelGuide, TrayLabel::guide(*running.label));

  current = labelState(false, false, start + 70, start + 62, true);
  label.refresh();
  EXPECT_FALSE(sent.back().at(0).value<TrayPicture>().label);
}

TEST(TrayLabelTest, GuideKeepsTheWidestDigits) {
  EXPECT_EQ(TrayLabel::guide(QStringLiteral("1:23:45 \u00B7 Website 2")),
            QStringLiteral("0:00:00 \u00B7 Website 0"));
}

}  // namespace
}  // namespace tallyvane
