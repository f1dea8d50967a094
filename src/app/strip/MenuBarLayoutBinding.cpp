#include "app/strip/MenuBarLayoutBinding.h"

#include <utility>

namespace tallyvane {

MenuBarLayoutBinding::MenuBarLayoutBinding(std::function<MenuBarLayout()> layout,
                                           std::function<void(const MenuBarLayout&)> setLayout,
                                           std::function<MenuBarValues()> values, QObject* parent)
    : QObject(parent),
      layout_(std::move(layout)),
      setLayout_(std::move(setLayout)),
      values_(std::move(values)) {}

}  // namespace tallyvane
