#include "app/settings/SettingsSheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>

#include "BuildConfiguration.h"
#include "app/runtime/ManualExecutor.h"
#include "app/settings/ApplicationChooser.h"
#include "app/settings/SettingsAccount.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsSections.h"
#include "app/settings/SheetPreferences.h"
#include "app/strip/MenuBarDesigner.h"
#include "app/strip/MenuBarLayoutBinding.h"
#include "app/style/AppearancePreference.h"
#include "app/system/DesktopApplicationIndex.h"
#include "app/system/Settings.h"
#include "app/updates/AppUpdater.h"
#include "support/app/ManualPool.h"
#include "support/app/PlainTextAudit.h"
#include "support/app/TextContrast.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

namespace tallyvane {
namespace {

class FakeSettingsModel final : public SettingsModel {
 public:
  bool isConnected = true;
  std::optional<TallyvaneAccount> heldAccount = TallyvaneAccount{"u1", "Ada Lovelace", "ada@example.com"};
  bool unavailable = false;
  bool login = false;
  // A launch-at-login change the desktop refuses leaves the login item as it was.
  bool loginFails = false;
  bool keep = false;
  // Auto Track's other toggles, each at its default until set.
  std::map<std::string_view, bool> others;
  std::string excluded;
  int saves = 0;
  int loads = 0;
  int disconnects = 0;

  bool connected() const override { return isConnected; }
  std::optional<TallyvaneAccount> account() const override { return heldAccount; }
  bool accountUnavailable() const override { return unavailable; }
  bool loginEnabled() const override { return login; }
  bool loginNeedsApproval() const override { return false; }
  bool runningOutsideApplications() const override { return false; }
  bool toggle(const Setting<bool>& setting) const override {
    if (setting == Settings::keepScreenshots) {
      return keep;
    }
    const auto found = others.find(setting.key);
    return found != others.end() ? found->second : setting.fallback;
  }
  void setToggle(const Setting<bool>& setting, bool value) override {
    (setting == Settings::keepScreenshots ? keep : others[setting.key]) = value;
    Q_EMIT changed();
  }
  void setKeepScreenshots(bool value) { setToggle(Settings::keepScreenshots, value); }
  std::string exclusions() const override { return excluded; }
  void setExclusions(const std::string& value) override {
    excluded = value;
    Q_EMIT changed();
  }
  rt::Task<> loadAccount() override {
    ++loads;
    co_return;
  }
  void setLaunchAtLogin(bool enabled) override {
    if (!loginFails) {
      login = enabled;
    }
    Q_EMIT changed();
  }
  void saveSettings() override { ++saves; }
  void disconnectSession() override {
    ++disconnects;
    isConnected = false;
    heldAccount.reset();
    Q_EMIT changed();
  }
};

class FakePreferences final : public SheetPreferences {
 public:
  bool panel = true;
  bool taskbar = false;
  bool seconds = false;

  // The shell's other toggles, each at its default until set.
  std::map<std::string_view, bool> others;

  bool toggle(const Setting<bool>& setting) const override {
    if (const bool* known = field(*this, setting)) {
      return *known;
    }
    const auto found = others.find(setting.key);
    return found != others.end() ? found->second : setting.fallback;
  }
  void setToggle(const Setting<bool>& setting, bool value) override {
    bool* known = field(*this, setting);
    (known != nullptr ? *known : others[setting.key]) = value;
    Q_EMIT changed();
  }

 private:
  // The field of one of the three toggles named above, writable through a writable fake.
  template <class Self>
  static auto field(Self& self, const Setting<bool>& setting) -> decltype(&self.panel) {
    if (setting == Settings::showInMenuBar) {
      return &self.panel;
    }
    if (setting == Settings::showInDock) {
      return &self.taskbar;
    }
    return setting == Settings::menuBarShowsSeconds ? &self.seconds : nullptr;
  }
};

class FakeUpdateController final : public UpdateController {
 public:
  bool canCheck = true;
  void start() override {}
  bool canCheckForUpdates() const override { return canCheck; }
  void checkForUpdates() override {}
  void setCanCheck(bool value) {
    canCheck = value;
    Q_EMIT canCheckForUpdatesChanged(value);
  }
};

// A build whose updating is enabled: a feed on loopback and a well-formed key.
BuildInformation updatingBuild() {
  BuildInformation info;
  info.entries.emplace(std::string(BuildInformation::updateFeedKey), "http://127.0.0.1:9/appcast.xml");
  info.entries.emplace(std::string(BuildInformation::updatePublicKeyKey),
                       "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
  return info;
}

struct Fixture {
  FakeSettingsModel model;
  FakePreferences preferences;
  MenuBarLayout layout = MenuBarLayout::standard();
  MenuBarLayoutBinding strip{[this] { return layout; },
                             [this](const MenuBarLayout& next) {
                               layout = next;
                               Q_EMIT strip.changed();
                             },
                             [] { return MenuBarValues{}; }};
  rt::ManualExecutor executor;
  std::vector<std::string> chooserAnswers;
  std::shared_ptr<const DesktopApplicationIndex> index = std::make_shared<DesktopApplicationIndex>(
      std::vector<std::filesystem::path>{}, std::vector<std::string>{});
  FixedAppearancePreference appearance;
  AppUpdater* updater = nullptr;
  int checks = 0;
  // Where the installed applications are read; none: at once.
  rt::BlockingPool* applicationsPool = nullptr;
  int applicationReads = 0;
  std::unique_ptr<SettingsSheet> sheet;

  SettingsSheet& make(BuildInformation build = {}, QWidget* window = nullptr) {
    sheet = std::make_unique<SettingsSheet>(
        SettingsSheet::Services{.model = model,
                                .preferences = preferences,
                                .strip = strip,
                                .executor = executor,
                                .build = std::move(build),
                                .webAppURL = QUrl(QStringLiteral("https://tallyvane.test/app")),
                                .signIn = {},
                                .openUrl = {},
                                .applications =
                                    [this] {
                                      ++applicationReads;
                                      return index;
                                    },
                                .applicationsPool = applicationsPool,
                                .chooseApplication = [this](QWidget&, const DesktopApplicationIndex&)
                                    -> std::optional<std::string> {
                                  if (chooserAnswers.empty()) {
                                    return std::nullopt;
                                  }
                                  std::string answer = chooserAnswers.front();
                                  chooserAnswers.erase(chooserAnswers.begin());
                                  return answer;
                                },
                                .appearance = &appearance,
                                .updater = updater,
                                .checkForUpdates = [this] { ++checks; }},
        window);
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    executor.runUntilIdle();
    return *sheet;
  }

  template <class T = QAbstractButton>
  T& button(const QString& text) const {
    for (T* each : sheet->findChildren<T*>()) {
      if (each->text() == text) {
        return *each;
      }
    }
    throw std::runtime_error("no button " + text.toStdString());
  }
  QCheckBox& box(const QString& text) const { return button<QCheckBox>(text); }
  bool showsLabel(const QString& text) const {
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
      if (label->text() == text && label->isVisibleTo(sheet.get())) {
        return true;
      }
    }
    return false;
  }
};

TEST(SettingsSheetTest, IsAWindowModalSheetOfFixedSizeThatLoadsTheAccountOnEachShowing) {
  Fixture f;
  SettingsSheet& sheet = f.make();
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet.size(), QSize(540, 680));
  EXPECT_EQ(f.model.loads, 1);
  sheet.hide();
  sheet.show();
  f.executor.runUntilIdle();
  EXPECT_EQ(f.model.loads, 2);
  EXPECT_EQ(f.model.saves, 0);
}

TEST(SettingsSheetTest, GeneralSectionFollowsThePreferencesAndTheLoginItem) {
  const struct {
    bool panel;
    bool taskbar;
    bool login;
    bool loginFails;
    bool taskbarChecked;
    bool taskbarEnabled;
    QString caption;
  } cases[] = {
      {true, false, false, false, false, true, "While this window is open."},
      {true, true, true, false, true, true, "While this window is open."},
      {false, false, false, false, true, false, "Always, while Tallyvane isn\u2019t in the panel."},
      {false, true, true, true, true, false, "Always, while Tallyvane isn\u2019t in the panel."},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::Message() << each.panel << each.taskbar << each.login << each.loginFails);
    Fixture f;
    f.preferences.panel = each.panel;
    f.preferences.taskbar = each.taskbar;
    f.model.login = each.login;
    f.model.loginFails = each.loginFails;
    f.make();
    QCheckBox& taskbar = f.box("Show in Taskbar");
    EXPECT_EQ(f.box("Show in Panel").isChecked(), each.panel);
    EXPECT_EQ(taskbar.isChecked(), each.taskbarChecked);
    EXPECT_EQ(taskbar.isEnabled(), each.taskbarEnabled);
    EXPECT_TRUE(f.showsLabel(each.caption));
    EXPECT_EQ(f.button("Restore Defaults").isVisibleTo(f.sheet.get()), each.panel);

    // Clicking hands the change over; the box then shows what the login item reports.
    QCheckBox& login = f.box("Open at Login");
    login.click();
    EXPECT_EQ(f.model.login, each.loginFails ? each.login : !each.login);
    EXPECT_EQ(login.isChecked(), f.model.login);
    f.box("Show in Panel").click();
    EXPECT_EQ(f.preferences.panel, !each.panel);
    EXPECT_EQ(f.preferences.taskbar, each.taskbar);
  }
}

TEST(SettingsSheetTest, RestoreDefaultsAndTheSecondsToggleFollowTheLayout) {
  using I = MenuBarItem;
  const struct {
    MenuBarLayout layout;
    bool seconds;
    bool canRestore;
    bool secondsEnabled;
  } cases[] = {
      {MenuBarLayout::standard(), false, false, true},
      {MenuBarLayout::standard(), true, true, true},
      {MenuBarLayout({I::client}, {}), false, true, false},
      {MenuBarLayout({I::client}, {}), true, true, false},
      {MenuBarLayout({I::client, I::elapsed}, {I::todayTime}), false, true, true},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(SettingsSections::canRestoreDefaults(each.layout, each.seconds), each.canRestore);
    EXPECT_EQ(SettingsSections::secondsToggleEnabled(each.layout), each.secondsEnabled);
  }
  Fixture f;
  f.layout = MenuBarLayout({I::client}, {});
  f.preferences.seconds = true;
  f.make();
  EXPECT_FALSE(f.box("Show seconds while a timer runs").isEnabled());
  EXPECT_TRUE(f.box("Show seconds while a timer runs").isChecked());
  f.button("Restore Defaults").click();
  EXPECT_EQ(f.layout, MenuBarLayout::standard());
  EXPECT_FALSE(f.preferences.seconds);
  EXPECT_FALSE(f.button("Restore Defaults").isEnabled());
  EXPECT_TRUE(f.box("Show seconds while a timer runs").isEnabled());
}

TEST(SettingsSheetTest, VersionText) {
  using V = BuildInformation::Value;
  const struct {
    std::map<std::string, V, std::less<>> entries;
    QString text;
  } cases[] = {
      {{}, "Development"},
      {{{"shortVersion", V(std::string("1.4.2"))}, {"buildNumber", V(std::string("87"))}}, "1.4.2 (87)"},
      {{{"shortVersion", V(std::string("1.4.2"))}}, "1.4.2"},
      {{{"buildNumber", V(std::string("87"))}}, "Development (87)"},
      {{{"shortVersion", V(std::int64_t{3})}, {"buildNumber", V(std::string(""))}}, "Development"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(SettingsSections::versionText(BuildInformation{each.entries}), each.text);
  }
  Fixture f;
  f.make(BuildInformation{{{"shortVersion", V(std::string("2.0"))}}});
  EXPECT_TRUE(f.showsLabel("2.0"));
}

TEST(SettingsSheetTest, ScreenshotsAreSavedOnEachChangeWhileShownAndNeverOnOpening) {
  Fixture f;
  f.model.keep = true;
  f.make();
  EXPECT_EQ(f.model.saves, 0);
  QCheckBox& box = f.box("Save screenshots on this computer");
  EXPECT_TRUE(box.isChecked());
  box.click();
  box.click();
  EXPECT_EQ(f.model.saves, 2);
  EXPECT_TRUE(f.model.keep);
  // A change made elsewhere while the sheet is shown is saved too; one made while it is hidden is
  // not, nor is the value found when it opens again.
  f.model.setKeepScreenshots(false);
  EXPECT_EQ(f.model.saves, 3);
  f.sheet->hide();
  f.model.setKeepScreenshots(true);
  f.sheet->show();
  EXPECT_EQ(f.model.saves, 3);
}

// The switch that stands in for the desktop's missing one belongs to Auto Track, beside saved
// screenshots: each click turns the access off or on at once (its owner stores it as it is
// written), and nothing of the shell's changes.
TEST(SettingsSheetTest, TheScreenAccessRowTurnsAutoTrackAccessOffAndOn) {
  Fixture f;
  f.model.others[Settings::screenAccess.key] = true;
  f.make();
  QCheckBox& box = f.box("Allow screen access for Auto Track");
  EXPECT_TRUE(f.showsLabel("Turn off to stop reading your screen; timers keep working."));
  EXPECT_TRUE(box.isChecked());
  box.click();
  EXPECT_FALSE(f.model.toggle(Settings::screenAccess));
  EXPECT_FALSE(box.isChecked());
  box.click();
  EXPECT_TRUE(f.model.toggle(Settings::screenAccess));
  EXPECT_TRUE(f.preferences.others.empty());
  // Shown as the model has it, also after a change made elsewhere (the setup's "Allow").
  f.model.setToggle(Settings::screenAccess, false);
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(f.model.saves, 0) << "nothing waits to be saved";
}

TEST(SettingsSheetTest, AccountRowsAndSignOut) {
  Fixture f;
  f.make();
  EXPECT_TRUE(f.showsLabel("Ada Lovelace"));
  EXPECT_TRUE(f.showsLabel("ada@example.com"));
  EXPECT_TRUE(f.showsLabel("AL"));
  f.model.heldAccount.reset();
  f.model.unavailable = true;
  Q_EMIT f.model.changed();
  EXPECT_TRUE(f.showsLabel("Your account details couldn\u2019t load."));
  f.button("Try Again").click();
  f.executor.runUntilIdle();
  EXPECT_EQ(f.model.loads, 2);
  f.model.unavailable = false;
  Q_EMIT f.model.changed();
  EXPECT_TRUE(f.showsLabel("Loading your account\u2026"));
  f.button("Sign Out").click();
  EXPECT_EQ(f.model.disconnects, 1);
  EXPECT_FALSE(f.sheet->isVisible());
  f.sheet->show();
  EXPECT_TRUE(f.showsLabel("Not signed in"));
  EXPECT_FALSE(f.button("Sign Out").isVisibleTo(f.sheet.get()));
}

// The sheet belongs to its window: when the window is taken off the screen (signed out from the
// tray, onboarding opened instead) the sheet goes with it instead of staying behind on its own.
TEST(SettingsSheetTest, ClosesWhenItsWindowIsHidden) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  Fixture f;
  SettingsSheet& sheet = f.make({}, &window);
  int finished = 0;
  QObject::connect(&sheet, &QDialog::finished, [&finished] { ++finished; });
  ASSERT_TRUE(sheet.isVisible());
  window.hide();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(finished, 1);
  window.show();
  EXPECT_FALSE(sheet.isVisible());
  f.sheet.reset();
}

// The account reads as one element made of its texts; the monogram only repeats the name.
TEST(SettingsSheetTest, TheAccountIsOneAccessibleElement) {
  const struct {
    TallyvaneAccount account;
    QString spoken;
  } cases[] = {
      {{"u1", "Ada Lovelace", "ada@example.com"}, "Ada Lovelace, ada@example.com"},
      {{"u1", "", "ada@example.com"}, "ada@example.com"},
      {{"u1", "Ada Lovelace", ""}, "Ada Lovelace"},
      {{"u1", "", ""}, "Signed in"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.spoken.toStdString());
    Fixture f;
    f.model.heldAccount = each.account;
    f.make();
    QAccessibleInterface* element = nullptr;
    for (QWidget* widget : f.sheet->findChildren<QWidget*>()) {
      QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(widget);
      if (candidate && candidate->role() == QAccessible::StaticText &&
          candidate->text(QAccessible::Name) == each.spoken) {
        element = candidate;
      }
    }
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_TRUE(f.showsLabel(SettingsAccount::title(each.account)));
  }
}

// Updating is fixed for the build: the button is there only when it is enabled, and follows
// whether the checker can check now.
TEST(SettingsSheetTest, CheckForUpdatesShowsOnlyWhileUpdatingIsEnabled) {
  const struct {
    bool updater;
    bool updating;
    bool canCheck;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, true}, {true, true, false}};
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::Message() << each.updater << each.updating << each.canCheck);
    FakeUpdateController* checker = nullptr;
    AppUpdater updater(each.updating ? updatingBuild() : BuildInformation{}, [&](UpdateDriverDelegate&) {
      auto made = std::make_unique<FakeUpdateController>();
      made->canCheck = each.canCheck;
      checker = made.get();
      return made;
    });
    Fixture f;
    f.updater = each.updater ? &updater : nullptr;
    f.make();
    EXPECT_TRUE(f.showsLabel("Development"));
    QPushButton* check = nullptr;
    for (QPushButton* button : f.sheet->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("Check for Updates\u2026")) {
        check = button;
      }
    }
    ASSERT_EQ(check != nullptr, each.updating);
    if (check == nullptr) {
      continue;
    }
    EXPECT_TRUE(check->isVisibleTo(f.sheet.get()));
    EXPECT_EQ(check->isEnabled(), each.canCheck);
    check->click();
    EXPECT_EQ(f.checks, each.canCheck ? 1 : 0);
    checker->setCanCheck(!each.canCheck);
    EXPECT_EQ(check->isEnabled(), !each.canCheck);
  }
}

// Tab goes down the sheet as it reads, leading to trailing within a row, through the strip
// designer's items and the excluded applications' rows (made once the sheet is shown) before
// "Check for Updates…", and from the last stop back to "Done".
TEST(SettingsSheetTest, TabFollowsTheSheetAsItIsShownThroughTheStripDesigner) {
  AppUpdater updater(updatingBuild(),
                     [](UpdateDriverDelegate&) { return std::make_unique<FakeUpdateController>(); });
  Fixture f;
  f.updater = &updater;
  f.model.excluded = "com.bitwarden.desktop\norg.unknown";
  f.make();
  QApplication::setActiveWindow(f.sheet.get());
  ASSERT_EQ(QApplication::activeWindow(), f.sheet.get());
  auto* content = f.sheet->findChild<QScrollArea*>()->widget();
  // The designer has no meta-object of its own: found by its type.
  const QList<QWidget*> widgets = f.sheet->findChildren<QWidget*>();
  const auto found = std::find_if(widgets.begin(), widgets.end(),
                                  [](QWidget* widget) { return dynamic_cast<MenuBarDesigner*>(widget); });
  QWidget* designer = found != widgets.end() ? *found : nullptr;
  ASSERT_TRUE(content && designer);
  QAbstractButton& done = f.button<QPushButton>(QStringLiteral("Done"));
  done.setFocus(Qt::TabFocusReason);

  std::vector<QWidget*> tabbed;
  for (int i = 0; i < 200; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    if (focused == &done)
      break;
    tabbed.push_back(focused);
  }
  ASSERT_EQ(QApplication::focusWidget(), &done) << "Tab never came back to Done";
  const auto label = [](const QWidget* widget) {
    const QString name = widget->accessibleName();
    return (name.isEmpty() ? widget->property("text").toString() : name).toStdString();
  };
  const auto where = [&](const QWidget* widget) {
    return QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
  };
  int designerStops = 0;
  int removes = 0;
  bool checkSeen = false;
  const auto outside =
      std::erase_if(tabbed, [&](const QWidget* stop) { return !content->isAncestorOf(stop); });
  EXPECT_EQ(outside, 0u) << "Tab stopped outside the sheet's rows";
  for (std::size_t i = 0; i < tabbed.size(); ++i) {
    const QWidget* stop = tabbed[i];
    designerStops += designer->isAncestorOf(stop) ? 1 : 0;
    if (label(stop).starts_with("Stop excluding")) {
      ++removes;
      EXPECT_FALSE(checkSeen) << label(stop) << " after Check for Updates";
    }
    checkSeen = checkSeen || label(stop) == "Check for Updates\u2026";
    if (i == 0)
      continue;
    const QRect before = where(tabbed[i - 1]);
    const QRect after = where(stop);
    const bool sameRow = after.top() <= before.bottom() && before.top() <= after.bottom();
    EXPECT_TRUE(sameRow ? after.center().x() > before.center().x() : after.top() > before.bottom())
        << label(tabbed[i - 1]) << " then " << label(stop);
  }
  EXPECT_GT(designerStops, 0) << "Tab never reached the strip designer";
  EXPECT_EQ(removes, 2);
  EXPECT_TRUE(checkSeen);
}

// The sheet takes the scheme the activity window takes: the desktop's wish first, else the
// application's palette, and follows either when it changes.
TEST(SettingsSheetTest, FollowsTheDesktopsColourSchemeLikeTheActivityWindow) {
  using Scheme = ActivityAppearance::ColorScheme;
  const ActivityAppearance dark(Scheme::dark), light(Scheme::light);
  Fixture f;
  f.appearance.setColorScheme(Scheme::dark);
  f.make();
  QCheckBox& login = f.box("Open at Login");
  EXPECT_EQ(f.sheet->palette().color(QPalette::Window), dark.background);
  EXPECT_EQ(login.palette().color(QPalette::WindowText), dark.ink);
  f.appearance.setColorScheme(Scheme::light);
  EXPECT_EQ(f.sheet->palette().color(QPalette::Window), light.background);
  EXPECT_EQ(login.palette().color(QPalette::WindowText), light.ink);

  f.appearance.setColorScheme(std::nullopt);
  const QPalette before = QApplication::palette();
  QPalette darkApplication;
  darkApplication.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  darkApplication.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  QApplication::setPalette(darkApplication);
  EXPECT_EQ(f.sheet->palette().color(QPalette::Window), dark.background);
  EXPECT_EQ(login.palette().color(QPalette::WindowText), dark.ink);
  QApplication::setPalette(before);
  EXPECT_EQ(f.sheet->palette().color(QPalette::Window), light.background);
}

TEST(SettingsSheetTest, ExcludedRowsRemoveEveryCopyAndAddOnlyNewIdentities) {
  Fixture f;
  f.model.excluded = "com.bitwarden.desktop\r\norg.unknown\u2028com.bitwarden.desktop\n\n";
  f.make();
  EXPECT_TRUE(f.showsLabel("Bitwarden"));
  EXPECT_TRUE(f.showsLabel("Unavailable app"));
  QToolButton* remove = nullptr;
  for (QToolButton* each : f.sheet->findChildren<QToolButton*>()) {
    if (each->accessibleName() == "Stop excluding Bitwarden") {
      remove = each;
    }
  }
  ASSERT_NE(remove, nullptr);
  remove->click();
  EXPECT_EQ(f.model.excluded, "org.unknown");
  EXPECT_EQ(f.model.saves, 1);

  f.chooserAnswers = {"org.unknown"};
  f.button("Exclude an app\u2026").click();
  EXPECT_EQ(f.model.excluded, "org.unknown");
  EXPECT_EQ(f.model.saves, 1);
  f.button("Exclude an app\u2026").click();  // cancelled
  EXPECT_EQ(f.model.saves, 1);
  f.chooserAnswers = {"org.keepassxc.KeePassXC"};
  f.button("Exclude an app\u2026").click();
  EXPECT_EQ(f.model.excluded, "org.unknown\norg.keepassxc.KeePassXC");
  EXPECT_EQ(f.model.saves, 2);
}

TEST(SettingsSheetTest, ReadsTheInstalledApplicationsOffItsThreadOncePerShowing) {
  Fixture f;
  testing::ManualPool pool;
  f.applicationsPool = &pool;
  f.model.excluded = "com.bitwarden.desktop";
  f.make();
  EXPECT_EQ(f.applicationReads, 0) << "the read waits on its pool";
  EXPECT_FALSE(f.showsLabel("Bitwarden"));
  EXPECT_FALSE(f.button("Exclude an app\u2026").isEnabled());

  pool.runAll();
  f.executor.runUntilIdle();
  EXPECT_EQ(f.applicationReads, 1);
  EXPECT_TRUE(f.showsLabel("Bitwarden"));
  EXPECT_TRUE(f.button("Exclude an app\u2026").isEnabled());

  // Changes of the settings while the sheet is open read nothing again.
  for (int change = 0; change < 20; ++change) {
    f.model.setKeepScreenshots(change % 2 == 0);
    f.model.setExclusions(change % 2 == 0 ? "com.bitwarden.desktop\norg.unknown" : "com.bitwarden.desktop");
  }
  f.executor.runUntilIdle();
  EXPECT_EQ(pool.queued(), 0u);
  EXPECT_EQ(f.applicationReads, 1);

  f.sheet->hide();
  f.sheet->show();
  f.executor.runUntilIdle();
  pool.runAll();
  f.executor.runUntilIdle();
  EXPECT_EQ(f.applicationReads, 2) << "read afresh at the next showing";
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(SettingsSheetTest, ChooserFiltersAsYouTypeAndGivesTheCapturedIdentity) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path data = folder.path().toStdString();
  writeText(data / "applications/keepassxc.desktop", "[Desktop Entry]\nName=KeePassXC\n");
  writeText(data / "applications/org.example.Notes.desktop", "[Desktop Entry]\nName=Notes\n");
  writeText(data / "applications/code.desktop", "[Desktop Entry]\nName=Code\nStartupWMClass=Code\n");
  const DesktopApplicationIndex index({data}, {});
  ApplicationChooser chooser(index);
  ASSERT_EQ(chooser.list()->count(), 3);
  chooser.filterField()->setText(QStringLiteral("pass"));
  int shown = 0;
  for (int row = 0; row < chooser.list()->count(); ++row) {
    shown += chooser.list()->item(row)->isHidden() ? 0 : 1;
  }
  EXPECT_EQ(shown, 1);
  chooser.list()->currentItem()->setSelected(true);
  chooser.accept();
  EXPECT_EQ(chooser.chosenIdentity(), "org.keepassxc.KeePassXC");

  ApplicationChooser cancelled(index);
  cancelled.filterField()->setText(QStringLiteral("notes"));
  cancelled.list()->currentItem()->setSelected(true);
  cancelled.reject();
  EXPECT_EQ(cancelled.chosenIdentity(), std::nullopt);
}

// The account's name and address and the applications' names come from outside: the sheet and
// the chooser show them as written.
TEST(SettingsSheetTest, TextFromOutsideIsShownAsWritten) {
  const std::string outside = testing::outsideText;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path data = folder.path().toStdString();
  writeText(data / "applications/org.example.Notes.desktop", "[Desktop Entry]\nName=" + outside + "\n");
  Fixture f;
  f.index = std::make_shared<DesktopApplicationIndex>(std::vector<std::filesystem::path>{data},
                                                      std::vector<std::string>{});
  f.model.heldAccount = TallyvaneAccount{"u1", outside, outside + "@example.com"};
  f.model.excluded = "org.example.Notes";
  f.make();
  ASSERT_TRUE(f.showsLabel(QString::fromStdString(outside)));
  EXPECT_EQ(testing::plainTextFaults(*f.sheet), std::vector<std::string>{});

  ApplicationChooser chooser(*f.index, f.sheet.get());
  ASSERT_EQ(chooser.list()->count(), 1);
  EXPECT_EQ(testing::plainTextFaults(chooser), std::vector<std::string>{});
}

// The chooser leaves this application out, whose windows are always private, and starts every
// name at the same place, with or without an icon of its own.
TEST(SettingsSheetTest, ChooserLeavesThisApplicationOutAndAlignsTheNames) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path data = folder.path().toStdString();
  writeText(data / "applications" / (std::string(BuildConfiguration::bundleIdentifier) + ".desktop"),
            "[Desktop Entry]\nName=Tallyvane Activity\nIcon=tallyvane-activity\n");
  writeText(data / "applications/org.example.Notes.desktop", "[Desktop Entry]\nName=Notes\n");
  const std::filesystem::path icon = data / "notes.png";
  QImage picture(32, 32, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(icon.string())));
  writeText(data / "applications/org.example.Paint.desktop",
            "[Desktop Entry]\nName=Paint\nIcon=" + icon.string() + "\n");
  const DesktopApplicationIndex index({data}, {});
  ASSERT_EQ(index.applications().size(), 3u);
  ApplicationChooser chooser(index);
  chooser.setAttribute(Qt::WA_DontShowOnScreen);
  chooser.show();
  QApplication::processEvents();
  ASSERT_EQ(chooser.list()->count(), 2);
  std::vector<int> textStarts;
  for (int row = 0; row < chooser.list()->count(); ++row) {
    const QListWidgetItem* item = chooser.list()->item(row);
    EXPECT_NE(item->text(), QStringLiteral("Tallyvane Activity"));
    QStyleOptionViewItem option;
    option.initFrom(chooser.list());
    option.rect = chooser.list()->visualItemRect(item);
    option.decorationSize = chooser.list()->iconSize();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    if (!item->icon().isNull()) {
      option.features |= QStyleOptionViewItem::HasDecoration;
      option.icon = item->icon();
    }
    textStarts.push_back(
        chooser.list()->style()->subElementRect(QStyle::SE_ItemViewItemText, &option).left());
  }
  EXPECT_EQ(textStarts[0], textStarts[1]);
}

// A style that puts icons on dialog buttons, as some desktops' styles do.
class IconsOnDialogButtons final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons) {
      return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// Whatever the desktop's style does with icons on dialog buttons, "Cancel" and "Exclude" look alike.
TEST(SettingsSheetTest, ChooserButtonsLookAlike) {
  const QString style = QApplication::style()->name();
  QApplication::setStyle(new IconsOnDialogButtons);
  {
    QDialogButtonBox probe;
    ASSERT_FALSE(probe.addButton(QDialogButtonBox::Cancel)->icon().isNull())
        << "the style gives standard buttons icons";
    const DesktopApplicationIndex index({}, {});
    ApplicationChooser chooser(index);
    const QList<QPushButton*> buttons = chooser.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->icon().isNull(), buttons[1]->icon().isNull())
        << buttons[0]->text().toStdString() << " and " << buttons[1]->text().toStdString();
  }
  QApplication::setStyle(style);
}

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0x18, 0x18, 0x16));
  palette.setColor(QPalette::WindowText, QColor(0xF4, 0xF3, 0xEF));
  palette.setColor(QPalette::Base, QColor(0x22, 0x22, 0x20));
  palette.setColor(QPalette::Text, QColor(0xF4, 0xF3, 0xEF));
  palette.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x28));
  palette.setColor(QPalette::ButtonText, QColor(0xF4, 0xF3, 0xEF));
  return palette;
}

// Writes the sheet in its account states and the chooser, light and dark, when
// TALLYVANE_SCREENSHOTS names a folder.
// The desktop's wish decides the sheet's scheme even over the toolkit's light palette: every text
// of each state, the end of the sheet and the chooser stays readable.
TEST(SettingsSheetTest, EveryTextIsReadableInBothSchemes) {
  QTemporaryDir data;
  const std::filesystem::path root = data.path().toStdString();
  for (const char* name : {"Calculator", "Files", "Notes"})
    writeText(root / "applications" / (std::string(name) + ".desktop"),
              std::string("[Desktop Entry]\nName=") + name + "\n");
  AppUpdater updater(updatingBuild(),
                     [](UpdateDriverDelegate&) { return std::make_unique<FakeUpdateController>(); });
  for (const auto wish : {ActivityAppearance::ColorScheme::light, ActivityAppearance::ColorScheme::dark}) {
    const QString scheme = wish == ActivityAppearance::ColorScheme::dark ? "dark" : "light";
    for (const auto& [name, connected, account, unavailable] :
         {std::tuple{"signed in", true, true, false}, std::tuple{"signed out", false, false, false},
          std::tuple{"loading", true, false, false}, std::tuple{"failed", true, false, true}}) {
      Fixture f;
      f.appearance.setColorScheme(wish);
      f.updater = &updater;
      f.model.isConnected = connected;
      if (!account)
        f.model.heldAccount.reset();
      f.model.unavailable = unavailable;
      f.model.excluded = "com.bitwarden.desktop\norg.unknown";
      f.make(BuildInformation{{{"shortVersion", std::string("1.4.2")}, {"buildNumber", std::string("87")}}});
      const QString where = scheme + " settings " + name;
      // The strip designer's empty strip says "Only the sundial" where its items would be.
      const std::vector<QString> placeholders{QStringLiteral("Only the sundial")};
      testing::expectReadable(*f.sheet, where, placeholders);
      testing::expectWhole(*f.sheet, where);
      for (QScrollArea* scroll : f.sheet->findChildren<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      testing::expectReadable(*f.sheet, where + " at its end", placeholders);
      testing::expectWhole(*f.sheet, where + " at its end");
    }
    Fixture f;
    f.appearance.setColorScheme(wish);
    f.make();
    const DesktopApplicationIndex index({root}, {});
    ApplicationChooser chooser(index, f.sheet.get());
    chooser.setAttribute(Qt::WA_DontShowOnScreen);
    chooser.show();
    chooser.filterField()->setText(QStringLiteral("e"));
    testing::expectReadable(chooser, scheme + " chooser");
    testing::expectWhole(chooser, scheme + " chooser");
  }
}

TEST(SettingsSheetScreenshots, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the settings sheet";
  }
  const struct {
    const char* name;
    bool connected;
    bool account;
    bool unavailable;
  } states[] = {
      {"signed-in", true, true, false},
      {"signed-out", false, false, false},
      {"loading", true, false, false},
      {"failed", true, false, true},
  };
  const QPalette light = QApplication::palette();
  for (bool dark : {false, true}) {
    const QString scheme = dark ? "dark" : "light";
    // As the desktop would have it: the application's palette and the portal's wish agree.
    QApplication::setPalette(dark ? darkPalette() : light);
    const auto wish = dark ? ActivityAppearance::ColorScheme::dark : ActivityAppearance::ColorScheme::light;
    FakeUpdateController* checker = nullptr;
    AppUpdater updater(updatingBuild(), [&](UpdateDriverDelegate&) {
      auto made = std::make_unique<FakeUpdateController>();
      checker = made.get();
      return made;
    });
    for (const auto& state : states) {
      Fixture f;
      f.appearance.setColorScheme(wish);
      f.updater = &updater;
      f.model.isConnected = state.connected;
      if (!state.account) {
        f.model.heldAccount.reset();
      }
      f.model.unavailable = state.unavailable;
      f.model.excluded = "com.1password.1password\ncom.bitwarden.desktop\norg.unknown";
      f.model.others[Settings::screenAccess.key] = state.connected;
      f.make(BuildInformation{{{"shortVersion", std::string("1.4.2")}, {"buildNumber", std::string("87")}}});
      QApplication::processEvents();
      const QString path =
          QDir(folder).filePath(QStringLiteral("settings-%1-%2.png").arg(state.name, scheme));
      EXPECT_TRUE(f.sheet->grab().save(path)) << path.toStdString();
      if (std::string_view(state.name) == "signed-in") {
        // The sheet scrolled to its end: the excluded applications and the updates.
        for (QScrollArea* scroll : f.sheet->findChildren<QScrollArea*>()) {
          scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
        QApplication::processEvents();
        const QString end = QDir(folder).filePath(QStringLiteral("settings-end-%1.png").arg(scheme));
        EXPECT_TRUE(f.sheet->grab().save(end)) << end.toStdString();
      }
    }
    QTemporaryDir data;
    const std::filesystem::path root = data.path().toStdString();
    for (const char* name : {"Calculator", "Files", "KeePassXC", "Notes", "Terminal", "Text Editor"}) {
      std::string id = name;
      std::erase(id, ' ');
      writeText(root / "applications" / (id + ".desktop"),
                std::string("[Desktop Entry]\nName=") + name + "\nIcon=" + name + "\n");
    }
    // The chooser as the sheet opens it, in the sheet's colours.
    Fixture f;
    f.appearance.setColorScheme(wish);
    f.make();
    const DesktopApplicationIndex index({root}, {});
    ApplicationChooser chooser(index, f.sheet.get());
    chooser.setAttribute(Qt::WA_DontShowOnScreen);
    chooser.show();
    chooser.filterField()->setText(QStringLiteral("e"));
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QStringLiteral("settings-chooser-%1.png").arg(scheme));
    EXPECT_TRUE(chooser.grab().save(path)) << path.toStdString();
  }
  QApplication::setPalette(light);
}

}  // namespace
}  // namespace tallyvane
