#include "app/tray/TrayPresence.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <vector>

#include "app/tray/MenuSpecQMenu.h"

namespace tallyvane {
namespace {

// Stands for the desktop's tray: the host state is set by the test.
class FakeTray : public StatusNotifierTray {
 public:
  void setPicture(const TrayPicture& picture) override { picture_ = picture; }
  void setMenu(const MenuSpec& menu) override { menu_ = menu; }
  void setMenuSource(std::function<MenuSpec()> source) override { source_ = std::move(source); }
  bool hostRegistered() const override { return host_; }
  bool hostKnown() const override { return known_; }

  void setHost(bool host) {
    host_ = host;
    known_ = true;
    Q_EMIT hostRegisteredChanged(host);
  }

  bool host_ = false;
  bool known_ = true;
  TrayPicture picture_;
  MenuSpec menu_;
  std::function<MenuSpec()> source_;
};

TEST(TrayPresenceTest, UsesOneTrayAtATimeAndReportsNoTrayAtOnce) {
  FakeTray item;
  bool systemTray = false;
  TrayPresence presence(
      item, [] { return MenuSpec{}; }, [&] { return systemTray; });
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::none);
  EXPECT_FALSE(presence.trayShown());

  QSignalSpy shown(&presence, &TrayPresence::trayShownChanged);
  item.setHost(true);
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::statusNotifier);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.at(0).at(0).toBool());

  systemTray = true;
  item.setHost(false);
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::systemTrayIcon);
  EXPECT_EQ(shown.size(), 1) << "still in a tray";

  item.setHost(true);
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::statusNotifier);

  systemTray = false;
  item.setHost(false);
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::none);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_FALSE(shown.at(1).at(0).toBool());
}

TEST(TrayPresenceTest, QtTrayWaitsUntilTheItemKnowsTheHostState) {
  struct Case {
    const char* name;
    bool host;
    bool systemTray;
    TrayPresence::Mode mode;
  };
  for (const Case& c : {Case{"a host shows our item", true, true, TrayPresence::Mode::statusNotifier},
                        Case{"no host: Qt's tray", false, true, TrayPresence::Mode::systemTrayIcon},
                        Case{"no tray at all", false, false, TrayPresence::Mode::none}}) {
    SCOPED_TRACE(c.name);
    FakeTray item;
    item.known_ = false;
    int asked = 0;
    TrayPresence presence(
        item, [] { return MenuSpec{}; },
        [&] {
          ++asked;
          return c.systemTray;
        });
    std::vector<TrayPresence::Mode> modes;
    QObject::connect(&presence, &TrayPresence::modeChanged,
                     [&](TrayPresence::Mode mode) { modes.push_back(mode); });
    EXPECT_EQ(presence.mode(), TrayPresence::Mode::none);
    EXPECT_FALSE(presence.trayShown());
    EXPECT_EQ(asked, 0) << "Qt's tray is not even looked for before the answer";

    item.setHost(c.host);
    EXPECT_EQ(presence.mode(), c.mode);
    EXPECT_EQ(presence.trayShown(), c.mode != TrayPresence::Mode::none);
    for (const TrayPresence::Mode mode : modes)
      EXPECT_EQ(mode, c.mode) << "no other tray in between";
  }
}

TEST(TrayPresenceTest, MenuIsAskedAfreshAndHandedToTheItem) {
  FakeTray item;
  int built = 0;
  TrayPresence presence(
      item,
      [&] {
        ++built;
        MenuSpec spec;
        spec.rows.push_back(MenuRow::line("Built " + std::to_string(built)));
        return spec;
      },
      [] { return false; });
  ASSERT_EQ(item.menu_.rows.size(), 1u);
  EXPECT_EQ(item.menu_.rows[0].text, "Built 1");
  ASSERT_TRUE(item.source_);
  EXPECT_EQ(item.source_().rows[0].text, "Built 2");
  presence.menuChanged();
  EXPECT_EQ(item.menu_.rows[0].text, "Built 3");

  // A host that calls Activate instead of opening the menu gets the same menu at the pointer.
  Q_EMIT item.activateRequested();
  EXPECT_TRUE(presence.popupMenu().isVisible());
  ASSERT_EQ(presence.popupMenu().actions().size(), 1);
  EXPECT_EQ(presence.popupMenu().actions()[0]->text(), QStringLiteral("Built 4"));
  presence.popupMenu().hide();
}

TEST(TrayPresenceTest, FallbackToolTipShowsTextsAsThemselves) {
  TrayPicture picture;
  picture.label = QStringLiteral("R&D_<b>x</b> \u00B7 1:02");
  picture.toolTip = QStringLiteral("Tallyvane, timer running, R&D_<b>x</b>");
  EXPECT_EQ(TrayPresence::fallbackToolTip(picture),
            QStringLiteral("<qt>R&amp;D_&lt;b&gt;x&lt;/b&gt; \u00B7 1:02<br>Tallyvane, timer running, "
                           "R&amp;D_&lt;b&gt;x&lt;/b&gt;</qt>"));
  picture.label.reset();
  picture.toolTip = QStringLiteral("Tallyvane, no timer running");
  EXPECT_EQ(TrayPresence::fallbackToolTip(picture), QStringLiteral("<qt>Tallyvane, no timer running</qt>"));
}

TEST(MenuSpecQMenuTest, TextStaysPlainAndRowsKeepTheirFlags) {
  int quits = 0;
  MenuSpec spec;
  spec.rows.push_back(MenuRow::line("R&D_<b>x</b>", "dialog-warning"));
  spec.rows.push_back(MenuRow::divider());
  spec.rows.push_back(MenuRow::sectionHeader("Start Again"));
  spec.rows.push_back(MenuRow::button("Stop Timer", "stop", {}, false, "."));
  spec.rows.push_back(MenuRow::button(
      "Quit Tallyvane", "quit", [&] { ++quits; }, true, "q"));
  QMenu menu;
  MenuSpecQMenu::fill(menu, spec);
  MenuSpecQMenu::fill(menu, spec);  // filling again replaces the rows
  const auto actions = menu.actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("R&&D_<b>x</b>"));
  EXPECT_EQ(actions[0]->iconText(), QStringLiteral("R&D_<b>x</b>"));
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_FALSE(actions[3]->isEnabled());
  EXPECT_EQ(actions[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+.")));
  EXPECT_EQ(actions[4]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  actions[4]->trigger();
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace tallyvane
