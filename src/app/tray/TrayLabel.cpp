#include "app/tray/TrayLabel.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

#include "app/strip/MenuBarImage.h"

namespace tallyvane {

TrayLabel::TrayLabel(std::function<TrayLabelState()> state, bool iconHoldsText, QObject* parent)
    : QObject(parent), state_(std::move(state)), iconHoldsText_(iconHoldsText) {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

bool TrayLabel::eventFilter(QObject* watched, QEvent* event) {
  // The scheme can change after the first drawing (the desktop's wish arrives later, or changes).
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
    drawn_.reset();
    QMetaObject::invokeMethod(this, &TrayLabel::refresh, Qt::QueuedConnection);
  }
  return false;
}

TrayLabelFrame TrayLabel::frame(const TrayLabelState& state) {
  TrayLabelFrame out;
  out.drawnAt = std::max(state.minuteClock, state.secondsClock);
  if (state.valuesAt) {
    out.values = state.valuesAt(out.drawnAt);
  }
  out.text = state.layout.text(out.values, state.locale);
  out.isTemplate = !state.running || state.warning;
  return out;
}

QString TrayLabel::guide(const QString& label) {
  QString out = label;
  for (QChar& c : out) {
    if (c.isDigit()) {
      c = QLatin1Char('0');
    }
  }
  return out;
}

TrayPicture TrayLabel::picture(const TrayLabelFrame& frame, bool running, bool warning) {
  mainThread_.check();
  TrayPicture out;
  std::vector<std::string> segments = iconHoldsText_ ? frame.text.segments : std::vector<std::string>{};
  if (!drawn_ || drawn_->segments != segments || drawn_->running != running || drawn_->warning != warning) {
    const MenuBarImage image = MenuBarImage::make(segments, running, warning);
    drawn_ = DrawnIcon{std::move(segments), running, warning, image.edgedImage(1), image.edgedImage(2)};
  }
  out.icon = drawn_->icon;
  out.icon2x = drawn_->icon2x;
  out.isTemplate = frame.isTemplate;
  if (const auto text = frame.text.text()) {
    out.label = QString::fromStdString(*text);
    out.labelGuide = guide(*out.label);
  }
  out.toolTip = QString::fromStdString(frame.text.accessibilityLabel);
  return out;
}

void TrayLabel::refresh() {
  mainThread_.check();
  const TrayLabelState state = state_();
  const TrayLabelFrame drawn = frame(state);
  TrayPicture next = picture(drawn, state.running, state.warning);
  if (last_ && *last_ == next) {
    return;
  }
  last_ = std::move(next);
  Q_EMIT pictureChanged(*last_);
}

}  // namespace tallyvane
