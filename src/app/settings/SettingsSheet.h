#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/TaskScope.h"
#include "app/system/Setting.h"
#include "foundation/BuildInformation.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tallyvane {

class AccountIdentity;
class AppearancePreference;
class AppUpdater;
class DesktopApplicationIndex;
class MenuBarDesigner;
class MenuBarLayoutBinding;
class SettingsModel;
class SheetPreferences;

namespace rt {
class BlockingPool;
class Executor;
}  // namespace rt

// The application's one settings surface: a window-modal sheet over the activity window with the
// account, the general presence preferences, the panel strip, Auto Track's screenshots, the
// excluded applications and the version. It keeps no settings of its own: every control shows
// what the model and preferences report after each change, and every change is handed straight
// to them. Main thread only.
class SettingsSheet final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 540;
  static constexpr int sheetHeight = 680;

  struct Services {
    SettingsModel& model;
    SheetPreferences& preferences;
    // The timer controller's strip layout, for the designer and "Restore Defaults".
    MenuBarLayoutBinding& strip;
    rt::Executor& executor;
    BuildInformation build;
    // The service's web application.
    QUrl webAppURL;
    // Hides the activity window and opens onboarding; run after the sheet has closed.
    std::function<void()> signIn;
    std::function<void(const QUrl&)> openUrl;
    // The installed applications, read afresh each time the sheet is shown. Reading them parses
    // every desktop entry (tens of milliseconds for hundreds): it runs on `applicationsPool`, and
    // the excluded rows and "Exclude an app…" wait for it.
    std::function<std::shared_ptr<const DesktopApplicationIndex>()> applications;
    // None: `applications` runs on the sheet's own thread (tests).
    rt::BlockingPool* applicationsPool = nullptr;
    // Lets the user pick an installed application and gives its identity; by default the
    // application chooser over `applications`.
    std::function<std::optional<std::string>(QWidget& parent, const DesktopApplicationIndex&)>
        chooseApplication;
    // The desktop's colour scheme, which the activity window follows too; none: the application's
    // palette decides.
    const AppearancePreference* appearance = nullptr;
    // The update wrapper; none, or updating disabled: the Updates section shows only the version.
    AppUpdater* updater = nullptr;
    // "Check for Updates…": brings the application forward and runs the update check.
    std::function<void()> checkForUpdates;
  };

  SettingsSheet(Services services, QWidget* parent);
  ~SettingsSheet() override;

  // The chooser the sheet uses when `Services::chooseApplication` is empty.
  static std::optional<std::string> runApplicationChooser(QWidget& parent,
                                                          const DesktopApplicationIndex& index);

  // Runs the chooser and adds what it gives; a cancelled chooser or an already listed identity
  // changes and saves nothing.
  void excludeApp();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab goes down the sheet as it is shown, also through rows made again while it is open.
  bool focusNextPrevChild(bool next) override;

 private:
  void build();
  QWidget* accountSection();
  QWidget* generalSection();
  QWidget* panelSection();
  QWidget* autoTrackSection();
  QWidget* excludedSection();
  QWidget* updatesSection();
  // Shows `setting` in `box` after every change and hands each click to its owner: the model for
  // Auto Track's toggles, the preferences for the shell's.
  QCheckBox* bindToggle(QCheckBox* box, const Setting<bool>& setting);
  bool toggleValue(const Setting<bool>& setting) const;
  void setToggle(const Setting<bool>& setting, bool on);
  void refresh();
  void refreshAccount();
  void refreshExclusions();
  void removeExclusion(const std::string& identity);
  void applyAppearance();
  rt::Task<> readApplications();

  Services services_;
  rt::TaskScope tasks_;
  rt::TaskHandle showingLoad_;
  rt::TaskHandle applicationsRead_;
  // None until this showing's read has answered.
  std::shared_ptr<const DesktopApplicationIndex> index_;
  struct BoundToggle {
    QCheckBox* box;
    const Setting<bool>* setting;
    // For a toggle stored with Auto Track's settings, the value the sheet last saw while shown: a
    // change from it is saved.
    std::optional<bool> seen;
  };
  std::vector<BoundToggle> toggles_;
  std::optional<std::string> shownExclusions_;

  // Account.
  QWidget* signedOut_ = nullptr;
  QWidget* loadFailed_ = nullptr;
  QWidget* loading_ = nullptr;
  QPushButton* signOut_ = nullptr;
  AccountIdentity* identity_ = nullptr;
  // General.
  QCheckBox* panel_ = nullptr;
  QCheckBox* taskbar_ = nullptr;
  QLabel* taskbarCaption_ = nullptr;
  QCheckBox* login_ = nullptr;
  // Panel strip.
  QWidget* panelSection_ = nullptr;
  QPushButton* restoreDefaults_ = nullptr;
  MenuBarDesigner* designer_ = nullptr;
  QCheckBox* seconds_ = nullptr;
  // Excluded applications.
  QBoxLayout* exclusionRows_ = nullptr;
  QPushButton* exclude_ = nullptr;
  // Updates.
  QLabel* version_ = nullptr;
  QPushButton* checkForUpdates_ = nullptr;
};

}  // namespace tallyvane
