#pragma once

#include <QDialog>

namespace tallyvane {

// The settings sheet of the activity window until the settings themselves are built: a
// window-modal dialog with the title "Settings" and a "Done" button.
class PlaceholderSettingsSheet final : public QDialog {
 public:
  explicit PlaceholderSettingsSheet(QWidget& window);
};

}  // namespace tallyvane
