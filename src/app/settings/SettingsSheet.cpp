#include "app/settings/SettingsSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/runtime/RunBlocking.h"
#include "app/settings/AccountIdentity.h"
#include "app/settings/ApplicationChooser.h"
#include "app/settings/ExcludedApplications.h"
#include "app/settings/SettingsAccount.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsSections.h"
#include "app/settings/SheetPreferences.h"
#include "app/strip/MenuBarDesigner.h"
#include "app/strip/MenuBarLayoutBinding.h"
#include "app/style/ActivityAppearance.h"
#include "app/style/AppearancePreference.h"
#include "app/style/PlainText.h"
#include "app/style/TabOrder.h"
#include "app/system/DesktopApplicationIndex.h"
#include "app/system/Settings.h"
#include "app/updates/AppUpdater.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {
namespace {

QString words(std::string_view sentence) {
  return QString::fromUtf8(LinuxWords::sentence(sentence));
}

// Auto Track's toggles belong to its controller, whenever each is stored.
bool heldByAutoTrack(const Setting<bool>& setting) {
  return std::any_of(Settings::autoTrackToggles.begin(), Settings::autoTrackToggles.end(),
                     [&setting](const Setting<bool>* each) { return *each == setting; });
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setProperty("settingsMuted", true);
  return label;
}

// A section's rounded card, drawn in the sheet's surface colour.
class Card final : public QFrame {
 public:
  using QFrame::QFrame;

  void setColors(const QColor& fill, const QColor& border) {
    fill_ = fill;
    border_ = border;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }

 private:
  QColor fill_;
  QColor border_;
};

void setRoleColor(QWidget& widget, QPalette::ColorRole role, const QColor& enabled, const QColor& disabled) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Active, role, enabled);
  palette.setColor(QPalette::Inactive, role, enabled);
  palette.setColor(QPalette::Disabled, role, disabled);
  widget.setPalette(palette);
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setProperty("settingsLink", true);
  return button;
}

// A section: its header (a title, or a row holding one) above a card of rows.
QWidget* section(QWidget* parent, QWidget* header, QVBoxLayout*& rows) {
  auto* box = new QWidget(parent);
  auto* stack = new QVBoxLayout(box);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  stack->addWidget(header);
  auto* card = new Card(box);
  rows = new QVBoxLayout(card);
  rows->setContentsMargins(12, 10, 12, 10);
  rows->setSpacing(8);
  stack->addWidget(card);
  return box;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(parent);
  title->setTextFormat(Qt::PlainText);
  title->setText(text);
  QFont font = title->font();
  font.setBold(true);
  title->setFont(font);
  return title;
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, int stretchAfter) {
  auto* line = new QWidget(parent);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  int index = 0;
  for (QWidget* widget : widgets) {
    layout->addWidget(widget);
    if (index++ == stretchAfter) {
      layout->addStretch(1);
    }
  }
  return line;
}

// A toggle with an optional caption under its text.
QCheckBox* toggle(QVBoxLayout* rows, const QString& text, QLabel** caption) {
  auto* box = new QCheckBox(text, rows->parentWidget());
  rows->addWidget(box);
  if (caption != nullptr) {
    *caption = mutedLabel({}, rows->parentWidget());
    (*caption)->setContentsMargins(24, 0, 0, 0);
    rows->addWidget(*caption);
  }
  return box;
}

}  // namespace

SettingsSheet::SettingsSheet(Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), tasks_(services_.executor) {
  setWindowTitle(QStringLiteral("Settings"));
  setWindowModality(Qt::WindowModal);
  setFixedSize(sheetWidth, sheetHeight);
  build();
  connect(&services_.model, &SettingsModel::changed, this, &SettingsSheet::refresh);
  connect(&services_.preferences, &SheetPreferences::changed, this, &SettingsSheet::refresh);
  connect(&services_.strip, &MenuBarLayoutBinding::changed, this, &SettingsSheet::refresh);
  if (services_.appearance != nullptr) {
    connect(services_.appearance, &AppearancePreference::changed, this, &SettingsSheet::applyAppearance);
  }
  // The application's palette is the scheme when the desktop states no wish.
  QCoreApplication::instance()->installEventFilter(this);
  // A sheet belongs to its window: hidden with it, it would stay behind on the screen alone.
  if (parent != nullptr) {
    parent->installEventFilter(this);
  }
  applyAppearance();
  refresh();
}

SettingsSheet::~SettingsSheet() = default;

bool SettingsSheet::focusNextPrevChild(bool next) {
  return TabOrder::move(*this, next) || QDialog::focusNextPrevChild(next);
}

void SettingsSheet::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->setSpacing(16);

  auto* title = new QLabel(QStringLiteral("Settings"), this);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setBold(true);
  title->setFont(titleFont);
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  done->setDefault(true);
  done->setAutoDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  outer->addWidget(row(this, {title, done}, 0));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  auto* sections = new QVBoxLayout(content);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(18);
  sections->addWidget(accountSection());
  sections->addWidget(generalSection());
  sections->addWidget(panelSection());
  sections->addWidget(autoTrackSection());
  sections->addWidget(excludedSection());
  sections->addWidget(updatesSection());
  sections->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
}

QWidget* SettingsSheet::accountSection() {
  QVBoxLayout* rows = nullptr;
  QWidget* box = section(this, sectionTitle(QStringLiteral("Account"), this), rows);
  QWidget* card = rows->parentWidget();

  auto* signIn = new QPushButton(QStringLiteral("Sign In\u2026"), card);
  connect(signIn, &QPushButton::clicked, this, [this] {
    // The sheet closes first; only then does sign-in take over.
    accept();
    if (services_.signIn) {
      services_.signIn();
    }
  });
  signedOut_ = row(card, {mutedLabel(QStringLiteral("Not signed in"), card), signIn}, 0);

  identity_ = new AccountIdentity(card);

  auto* tryAgain = linkButton(QStringLiteral("Try Again"), card);
  // Not tied to the sheet's showing: a retry runs to its end.
  connect(tryAgain, &QPushButton::clicked, this,
          [this] { tasks_.spawn([this]() -> rt::Task<> { co_await services_.model.loadAccount(); }); });
  QLabel* failure = mutedLabel(QStringLiteral("Your account details couldn\u2019t load."), card);
  failure->setWordWrap(false);
  loadFailed_ = row(card, {failure, tryAgain}, 1);

  auto* spinner = new QProgressBar(card);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(48, 10);
  QLabel* loadingText = mutedLabel(QStringLiteral("Loading your account\u2026"), card);
  loadingText->setWordWrap(false);
  loading_ = row(card, {spinner, loadingText}, 1);

  signOut_ = new QPushButton(QStringLiteral("Sign Out"), card);
  connect(signOut_, &QPushButton::clicked, this, [this] {
    services_.model.disconnectSession();
    accept();
  });
  auto* identity = new QWidget(card);
  auto* identityLine = new QHBoxLayout(identity);
  identityLine->setContentsMargins(0, 0, 0, 0);
  identityLine->setSpacing(12);
  for (QWidget* state : {signedOut_, static_cast<QWidget*>(identity_), loadFailed_, loading_}) {
    identityLine->addWidget(state, 1);
  }
  identityLine->addSpacing(8);
  identityLine->addWidget(signOut_);
  rows->addWidget(identity);

  auto* web = new QPushButton(QStringLiteral("Open Tallyvane on the Web"), card);
  connect(web, &QPushButton::clicked, this, [this] {
    if (services_.openUrl) {
      services_.openUrl(services_.webAppURL);
    }
  });
  rows->addWidget(row(card, {web}, 0));
  return box;
}

QWidget* SettingsSheet::generalSection() {
  QVBoxLayout* rows = nullptr;
  QWidget* box = section(this, sectionTitle(QStringLiteral("General"), this), rows);
  QLabel* panelCaption = nullptr;
  panel_ = bindToggle(toggle(rows, words("Show in Menu Bar"), &panelCaption), Settings::showInMenuBar);
  panelCaption->setText(QStringLiteral("Your timer at a glance, and Tallyvane\u2019s menu."));
  taskbar_ = bindToggle(toggle(rows, words("Show in Dock"), &taskbarCaption_), Settings::showInDock);
  login_ = toggle(rows, QStringLiteral("Open at Login"), nullptr);
  // The box shows what the login item reports afterwards, never its own flip.
  connect(login_, &QCheckBox::clicked, this, [this](bool on) {
    services_.model.setLaunchAtLogin(on);
    refresh();
  });
  return box;
}

QWidget* SettingsSheet::panelSection() {
  auto* header = new QWidget(this);
  auto* headerLine = new QHBoxLayout(header);
  headerLine->setContentsMargins(0, 0, 0, 0);
  headerLine->addWidget(sectionTitle(words("Menu Bar"), header));
  headerLine->addStretch(1);
  restoreDefaults_ = linkButton(QStringLiteral("Restore Defaults"), header);
  headerLine->addWidget(restoreDefaults_);
  QVBoxLayout* rows = nullptr;
  panelSection_ = section(this, header, rows);
  designer_ = new MenuBarDesigner(services_.strip, rows->parentWidget());
  rows->addWidget(designer_);
  seconds_ = bindToggle(toggle(rows, QStringLiteral("Show seconds while a timer runs"), nullptr),
                        Settings::menuBarShowsSeconds);
  connect(restoreDefaults_, &QPushButton::clicked, this, [this] {
    services_.strip.setLayout(MenuBarLayout::standard());
    setToggle(Settings::menuBarShowsSeconds, Settings::menuBarShowsSeconds.fallback);
    refresh();
  });
  return panelSection_;
}

QWidget* SettingsSheet::autoTrackSection() {
  QVBoxLayout* rows = nullptr;
  QWidget* box = section(this, sectionTitle(QStringLiteral("Auto Track"), this), rows);
  // The desktop has no switch for reading the screen: this one stands in for it.
  QLabel* accessCaption = nullptr;
  bindToggle(toggle(rows, QStringLiteral("Allow screen access for Auto Track"), &accessCaption),
             Settings::screenAccess);
  accessCaption->setText(QStringLiteral("Turn off to stop reading your screen; timers keep working."));
  bindToggle(toggle(rows, words("Save screenshots on this Mac"), nullptr), Settings::keepScreenshots);
  return box;
}

QWidget* SettingsSheet::excludedSection() {
  QVBoxLayout* rows = nullptr;
  QWidget* box = section(this, sectionTitle(QStringLiteral("Excluded apps"), this), rows);
  QWidget* card = rows->parentWidget();
  auto* list = new QWidget(card);
  exclusionRows_ = new QVBoxLayout(list);
  exclusionRows_->setContentsMargins(0, 0, 0, 0);
  exclusionRows_->setSpacing(4);
  rows->addWidget(list);
  exclude_ = new QPushButton(QStringLiteral("Exclude an app\u2026"), card);
  connect(exclude_, &QPushButton::clicked, this, &SettingsSheet::excludeApp);
  rows->addWidget(row(card, {exclude_}, 0));
  box->layout()->addWidget(mutedLabel(
      QStringLiteral("Password managers, password fields, and private browser windows are always left out."),
      box));
  return box;
}

QWidget* SettingsSheet::updatesSection() {
  QVBoxLayout* rows = nullptr;
  QWidget* box = section(this, sectionTitle(QStringLiteral("Updates"), this), rows);
  QWidget* card = rows->parentWidget();
  version_ = new QLabel(SettingsSections::versionText(services_.build), card);
  version_->setTextFormat(Qt::PlainText);
  version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows->addWidget(row(card, {new QLabel(QStringLiteral("Version"), card), version_}, 0));
  // Whether updating is enabled is fixed for the build: the button is there for good, or never.
  if (AppUpdater* updater = services_.updater; updater && updater->isEnabled()) {
    checkForUpdates_ = new QPushButton(QStringLiteral("Check for Updates\u2026"), card);
    connect(checkForUpdates_, &QPushButton::clicked, this, [this] {
      if (services_.checkForUpdates) {
        services_.checkForUpdates();
      }
    });
    connect(updater, &AppUpdater::canCheckForUpdatesChanged, this, &SettingsSheet::refresh);
    rows->addWidget(row(card, {checkForUpdates_}, 0));
  }
  return box;
}

QCheckBox* SettingsSheet::bindToggle(QCheckBox* box, const Setting<bool>& setting) {
  toggles_.push_back({box, &setting, std::nullopt});
  // The box shows what the owner reports afterwards, never its own flip.
  connect(box, &QCheckBox::clicked, this, [this, &setting](bool on) {
    setToggle(setting, on);
    refresh();
  });
  return box;
}

bool SettingsSheet::toggleValue(const Setting<bool>& setting) const {
  return heldByAutoTrack(setting) ? services_.model.toggle(setting) : services_.preferences.toggle(setting);
}

void SettingsSheet::setToggle(const Setting<bool>& setting, bool on) {
  if (heldByAutoTrack(setting)) {
    services_.model.setToggle(setting, on);
  } else {
    services_.preferences.setToggle(setting, on);
  }
}

void SettingsSheet::refresh() {
  SettingsModel& model = services_.model;
  refreshAccount();
  for (const BoundToggle& each : toggles_) {
    const QSignalBlocker block(each.box);
    each.box->setChecked(toggleValue(*each.setting));
  }

  const bool showsSeconds = toggleValue(Settings::menuBarShowsSeconds);
  const SettingsSections::General general = SettingsSections::general(
      toggleValue(Settings::showInMenuBar), toggleValue(Settings::showInDock), model.loginEnabled());
  {
    const QSignalBlocker panelBlock(panel_), taskbarBlock(taskbar_), loginBlock(login_);
    panel_->setChecked(general.panelChecked);
    taskbar_->setChecked(general.taskbarChecked);
    taskbar_->setEnabled(general.taskbarEnabled);
    taskbarCaption_->setText(general.taskbarCaption);
    login_->setChecked(general.loginChecked);
  }

  panelSection_->setVisible(general.panelChecked);
  const MenuBarLayout stripLayout = services_.strip.layout();
  restoreDefaults_->setEnabled(SettingsSections::canRestoreDefaults(stripLayout, showsSeconds));
  seconds_->setEnabled(SettingsSections::secondsToggleEnabled(stripLayout));

  // Only a change seen while the sheet is shown is saved; the value found on opening is not.
  bool changedWhileShown = false;
  for (BoundToggle& each : toggles_) {
    const bool on = toggleValue(*each.setting);
    if (each.seen && *each.seen != on) {
      each.seen = on;
      changedWhileShown = true;
    }
  }
  if (changedWhileShown) {
    model.saveSettings();
  }
  if (checkForUpdates_ != nullptr) {
    checkForUpdates_->setEnabled(services_.updater->canCheckForUpdates());
  }
  refreshExclusions();
}

void SettingsSheet::refreshAccount() {
  const SettingsModel& model = services_.model;
  const std::optional<TallyvaneAccount> account = model.account();
  const SettingsAccount::Row state =
      SettingsAccount::row(model.connected(), account, model.accountUnavailable());
  signedOut_->setVisible(state == SettingsAccount::Row::signedOut);
  identity_->setVisible(state == SettingsAccount::Row::accountKnown);
  loadFailed_->setVisible(state == SettingsAccount::Row::loadFailed);
  loading_->setVisible(state == SettingsAccount::Row::loading);
  signOut_->setVisible(state != SettingsAccount::Row::signedOut);
  if (account) {
    identity_->setAccount(SettingsAccount::monogram(*account), SettingsAccount::title(*account),
                          SettingsAccount::secondLine(*account));
  }
}

void SettingsSheet::refreshExclusions() {
  const std::string exclusions = services_.model.exclusions();
  // The rows name the applications: they wait for this showing's read of them.
  if (!index_ || shownExclusions_ == exclusions || !isVisible()) {
    return;
  }
  shownExclusions_ = exclusions;
  // A row's own button may be what changed the list: its row goes once the click is over.
  while (QLayoutItem* item = exclusionRows_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  QWidget* list = exclusionRows_->parentWidget();
  for (const std::string& identity : ExcludedApplications::entries(exclusions)) {
    const std::string name = ExcludedApplications::appName(*index_, identity);
    QLabel* label = PlainText::label(name, list);
    auto* remove = new QToolButton(list);
    remove->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    remove->setText(QStringLiteral("\u2212"));
    remove->setToolButtonStyle(remove->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    remove->setAutoRaise(true);
    remove->setAccessibleName(QStringLiteral("Stop excluding ") + PlainText::qt(name));
    connect(remove, &QToolButton::clicked, this, [this, identity] { removeExclusion(identity); });
    QWidget* line = row(list, {label, remove}, 0);
    exclusionRows_->addWidget(line);
    line->show();
  }
}

void SettingsSheet::removeExclusion(const std::string& identity) {
  services_.model.setExclusions(ExcludedApplications::removing(services_.model.exclusions(), identity));
  services_.model.saveSettings();
  refresh();
}

void SettingsSheet::excludeApp() {
  if (!index_) {
    return;
  }
  const std::shared_ptr<const DesktopApplicationIndex> held = index_;
  const DesktopApplicationIndex& index = *held;
  const std::optional<std::string> identity = services_.chooseApplication
                                                  ? services_.chooseApplication(*this, index)
                                                  : runApplicationChooser(*this, index);
  if (!identity) {
    return;
  }
  const std::optional<std::string> added =
      ExcludedApplications::adding(services_.model.exclusions(), *identity);
  if (!added) {
    return;
  }
  services_.model.setExclusions(*added);
  services_.model.saveSettings();
  refresh();
}

std::optional<std::string> SettingsSheet::runApplicationChooser(QWidget& parent,
                                                                const DesktopApplicationIndex& index) {
  ApplicationChooser chooser(index, &parent);
  chooser.exec();
  return chooser.chosenIdentity();
}

rt::Task<> SettingsSheet::readApplications() {
  std::shared_ptr<const DesktopApplicationIndex> index;
  if (services_.applications && services_.applicationsPool) {
    auto readIndex = rt::runBlocking(*services_.applicationsPool,
                                     [read = services_.applications](std::stop_token) { return read(); });
    index = co_await std::move(readIndex);
  } else if (services_.applications) {
    index = services_.applications();
  }
  index_ = index ? std::move(index)
                 : std::make_shared<const DesktopApplicationIndex>(std::vector<std::filesystem::path>{},
                                                                   std::vector<std::string>{});
  exclude_->setEnabled(true);
  refreshExclusions();
}

void SettingsSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Installed applications and the account are read afresh at every showing.
  index_.reset();
  exclude_->setEnabled(false);
  applicationsRead_ = tasks_.spawn([this]() -> rt::Task<> { co_await readApplications(); });
  shownExclusions_.reset();
  for (BoundToggle& each : toggles_) {
    if (each.setting->storage == SettingStorage::withAutoTrack) {
      each.seen = toggleValue(*each.setting);
    }
  }
  showingLoad_ = tasks_.spawn([this]() -> rt::Task<> { co_await services_.model.loadAccount(); });
  refresh();
}

void SettingsSheet::hideEvent(QHideEvent* event) {
  // A load still running ends with the sheet; a "Try Again" keeps running.
  showingLoad_.cancel();
  showingLoad_ = {};
  applicationsRead_.cancel();
  applicationsRead_ = {};
  for (BoundToggle& each : toggles_) {
    each.seen.reset();
  }
  QDialog::hideEvent(event);
}

bool SettingsSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
    applyAppearance();
  }
  // Taken off the screen by the application, not minimised by the desktop (a spontaneous hide).
  if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous() && isVisible()) {
    reject();
  }
  return QDialog::eventFilter(watched, event);
}

void SettingsSheet::applyAppearance() {
  // The scheme is the desktop's wish, else the application's palette: never the sheet's own
  // palette, which is set here from the scheme.
  const QPalette application = QApplication::palette();
  const ActivityAppearance appearance = services_.appearance != nullptr
                                            ? services_.appearance->appearance(application)
                                            : ActivityAppearance::of(application);
  setPalette(appearance.palette(application));
  // The roles set here for single widgets are their own: a later palette of the sheet leaves them.
  for (QWidget* widget : findChildren<QWidget*>()) {
    if (widget->property("settingsMuted").toBool()) {
      setRoleColor(*widget, QPalette::WindowText, appearance.muted, appearance.muted);
    } else if (widget->property("settingsLink").toBool()) {
      setRoleColor(*widget, QPalette::ButtonText, ActivityAppearance::accent(), appearance.muted);
    } else if (auto* card = dynamic_cast<Card*>(widget)) {
      card->setColors(appearance.surface, appearance.line);
    }
  }
  identity_->setColors(appearance.accentSoft, appearance.accentText);
}

}  // namespace tallyvane
