#include "app/calendar/CalendarLaneAccessibility.h"

#include <QAccessibleWidget>

#include "app/calendar/ResizeHandle.h"
#include "app/calendar/TimerBlock.h"

namespace tallyvane::CalendarLaneAccessibility {
namespace {

// One element: what a screen reader should hear is the name the widget sets, not its parts.
class Leaf : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

class BlockElement final : public Leaf {
 public:
  explicit BlockElement(TimerBlock* block) : Leaf(block, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = Leaf::state();
    state.selectable = true;
    state.selected = static_cast<const TimerBlock*>(object())->isSelected();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      static_cast<TimerBlock*>(object())->click();
    }
  }
};

class HandleElement final : public Leaf {
 public:
  explicit HandleElement(ResizeHandle* handle) : Leaf(handle, QAccessible::Slider) {}

  QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
  void doAction(const QString& name) override {
    const auto* handle = static_cast<const ResizeHandle*>(object());
    if (name == increaseAction()) {
      handle->adjust(60);
    } else if (name == decreaseAction()) {
      handle->adjust(-60);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* elementFor(const QString&, QObject* object) {
  if (auto* block = qobject_cast<TimerBlock*>(object)) {
    return new BlockElement(block);
  }
  if (auto* handle = qobject_cast<ResizeHandle*>(object)) {
    return new HandleElement(handle);
  }
  return nullptr;
}

}  // namespace

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(elementFor);
    return true;
  }();
  (void)installed;
}

}  // namespace tallyvane::CalendarLaneAccessibility
