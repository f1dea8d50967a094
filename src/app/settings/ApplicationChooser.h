#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tallyvane {

class DesktopApplicationIndex;

// Picks one installed application: the index's applications with their names and icons, a filter
// that narrows the list as the user types, and one selection. What it hands back is the identity
// the capture reports for that application's windows.
class ApplicationChooser final : public QDialog {
  Q_OBJECT

 public:
  ApplicationChooser(const DesktopApplicationIndex& index, QWidget* parent = nullptr);

  // The chosen application's identity once the dialog was accepted; nothing otherwise.
  std::optional<std::string> chosenIdentity() const;

  QLineEdit* filterField() const { return filter_; }
  QListWidget* list() const { return list_; }

 private:
  void applyFilter(const QString& text);
  void updateButton();

  QLineEdit* filter_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* choose_ = nullptr;
};

}  // namespace tallyvane
