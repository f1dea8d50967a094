#include "app/tray/TrayPresence.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <utility>

#include "app/strip/MenuBarImage.h"
#include "app/tray/MenuSpecQMenu.h"

namespace tallyvane {

TrayPresence::TrayPresence(StatusNotifierTray& item, std::function<MenuSpec()> menuSource,
                           std::function<bool()> systemTrayAvailable, QObject* parent)
    : QObject(parent),
      item_(item),
      menuSource_(std::move(menuSource)),
      systemTrayAvailable_(std::move(systemTrayAvailable)) {
  item_.setMenuSource([this] { return freshMenu(); });
  connect(&item_, &StatusNotifierTray::hostRegisteredChanged, this, &TrayPresence::update);
  connect(&item_, &StatusNotifierTray::activateRequested, this, &TrayPresence::showPopup);
  connect(&fallbackMenu_, &QMenu::aboutToShow, this,
          [this] { MenuSpecQMenu::fill(fallbackMenu_, freshMenu()); });
  connect(&popup_, &QMenu::aboutToShow, this, [this] { MenuSpecQMenu::fill(popup_, freshMenu()); });
  menuChanged();
  update();
}

TrayPresence::~TrayPresence() = default;

MenuSpec TrayPresence::freshMenu() {
  return menuSource_ ? menuSource_() : MenuSpec{};
}

void TrayPresence::menuChanged() {
  mainThread_.check();
  const MenuSpec menu = freshMenu();
  item_.setMenu(menu);
  if (fallback_ && fallbackMenu_.isVisible()) {
    MenuSpecQMenu::fill(fallbackMenu_, menu);
  }
  if (popup_.isVisible()) {
    MenuSpecQMenu::fill(popup_, menu);
  }
}

void TrayPresence::setPicture(const TrayPicture& picture) {
  mainThread_.check();
  const std::optional<TrayPicture> before = std::exchange(picture_, picture);
  item_.setPicture(picture);
  if (fallback_) {
    showInFallback(before);
  }
}

void TrayPresence::showInFallback(const std::optional<TrayPicture>& before) {
  if (!picture_) {
    return;
  }
  const TrayPicture& picture = *picture_;
  // A new icon repaints the tray's embedded window: only when the icon itself changed, not for
  // each second of the label.
  if (!before || before->icon != picture.icon || before->icon2x != picture.icon2x) {
    QPixmap pixmap = QPixmap::fromImage(picture.icon2x.isNull() ? picture.icon : picture.icon2x);
    if (!picture.icon2x.isNull()) {
      pixmap.setDevicePixelRatio(2);
    }
    fallback_->setIcon(QIcon(pixmap));
  }
  fallback_->setToolTip(fallbackToolTip(picture));
}

QString TrayPresence::fallbackToolTip(const TrayPicture& picture) {
  QString body = picture.label ? picture.label->toHtmlEscaped() + QStringLiteral("<br>") : QString();
  body += picture.toolTip.toHtmlEscaped();
  return QStringLiteral("<qt>") + body + QStringLiteral("</qt>");
}

void TrayPresence::update() {
  mainThread_.check();
  Mode next = Mode::none;
  if (item_.hostRegistered()) {
    next = Mode::statusNotifier;
  } else if (item_.hostKnown() && systemTrayAvailable_ && systemTrayAvailable_()) {
    next = Mode::systemTrayIcon;
  }
  if (decided_ && next == mode_) {
    return;
  }
  const bool wasShown = decided_ && trayShown();
  decided_ = true;
  mode_ = next;
  if (mode_ == Mode::systemTrayIcon) {
    if (!fallback_) {
      fallback_ = std::make_unique<QSystemTrayIcon>();
      fallback_->setContextMenu(&fallbackMenu_);
      connect(fallback_.get(), &QSystemTrayIcon::activated, this,
              [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                  showPopup();
                }
              });
    }
    if (picture_) {
      showInFallback(std::nullopt);
    } else {
      fallback_->setIcon(QIcon(QPixmap::fromImage(MenuBarImage::make({}, false, false).edgedImage())));
    }
    fallback_->show();
  } else if (fallback_) {
    fallback_->hide();
    fallback_.reset();
  }
  Q_EMIT modeChanged(mode_);
  if (wasShown != trayShown()) {
    Q_EMIT trayShownChanged(trayShown());
  }
}

void TrayPresence::showPopup() {
  popup_.popup(QCursor::pos());
}

}  // namespace tallyvane
