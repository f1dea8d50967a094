#include "platform/dbus/TrayItemNames.h"

#include <utility>

namespace tallyvane {

TrayItemNames::TrayItemNames(QString prefix) : prefix_(std::move(prefix)) {}

const QString& TrayItemNames::start() {
  current_ = prefix_ + QString::number(++count_);
  labelShown_ = false;
  return current_;
}

void TrayItemNames::showLabel() {
  labelShown_ = true;
}

bool TrayItemNames::renew(bool hasLabel) {
  if (current_.isEmpty() || !retiring_.isEmpty() || hasLabel || !labelShown_) {
    return false;
  }
  retiring_ = std::exchange(current_, {});
  start();
  return true;
}

QString TrayItemNames::release() {
  return std::exchange(retiring_, {});
}

}  // namespace tallyvane
