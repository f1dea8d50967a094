#pragma once

#include <QObject>

#include <functional>

#include "strip/MenuBarLayout.h"
#include "strip/MenuBarValues.h"

namespace tallyvane {

// What the strip designer reads and writes of the timer controller: its layout, which the designer
// assigns once per edit (also when the edit leaves it equal), and its strip values at its clock.
// The owner emits `changed` whenever one of the controller's published properties changes, and the
// designer then shows fresh values.
class MenuBarLayoutBinding final : public QObject {
  Q_OBJECT

 public:
  MenuBarLayoutBinding(std::function<MenuBarLayout()> layout,
                       std::function<void(const MenuBarLayout&)> setLayout,
                       std::function<MenuBarValues()> values, QObject* parent = nullptr);

  MenuBarLayout layout() const { return layout_(); }
  void setLayout(const MenuBarLayout& layout) { setLayout_(layout); }
  MenuBarValues values() const { return values_(); }

 Q_SIGNALS:
  void changed();

 private:
  std::function<MenuBarLayout()> layout_;
  std::function<void(const MenuBarLayout&)> setLayout_;
  std::function<MenuBarValues()> values_;
};

}  // namespace tallyvane
