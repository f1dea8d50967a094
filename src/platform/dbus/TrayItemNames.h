#pragma once

#include <QString>

namespace tallyvane {

// The bus names our tray item goes by. A label that a panel may have drawn can only be taken back
// by a new item under a new name (a panel that draws labels never draws the icon again for an
// item that had one); the old name then stays, silent, for a quiet time before it is released.
// One name retires at a time, so panels hold at most two items: changes that come meanwhile are
// settled when the quiet time is over, with a new name only if the state then needs one.
class TrayItemNames {
 public:
  // Names are the prefix followed by a count from 1.
  explicit TrayItemNames(QString prefix);

  // The name the item is registered under now; empty before the first.
  const QString& current() const { return current_; }
  // The earlier name in its quiet time; empty when there is none.
  const QString& retiring() const { return retiring_; }
  // Whether a panel may have drawn a label on the current item.
  bool labelShown() const { return labelShown_; }

  // Takes the first name.
  const QString& start();
  // A panel read the current item while it had a label, or was told of one.
  void showLabel();
  // With the picture as it is now: when the current item may show a label the picture no longer
  // has and no name is retiring, the current name starts retiring and a new one is taken. Returns
  // whether it did; the caller registers the new name and starts the quiet time.
  bool renew(bool hasLabel);
  // The quiet time is over: returns the retiring name, to release (empty when there was none).
  QString release();

 private:
  QString prefix_;
  int count_ = 0;
  QString current_;
  QString retiring_;
  bool labelShown_ = false;
};

}  // namespace tallyvane
