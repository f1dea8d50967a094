#pragma once

#include <QWidget>

namespace tallyvane {

// A stretch between toolbar items: everything added after it goes to the trailing end.
class ToolbarFlexibleSpace final : public QWidget {
 public:
  explicit ToolbarFlexibleSpace(QWidget* parent = nullptr);
};

// Toolbar items stand on the toolbar's own background on Linux: nothing to take away.
inline QWidget* withoutSharedBackground(QWidget* item) {
  return item;
}

}  // namespace tallyvane
