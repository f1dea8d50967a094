#include "app/timers/MenuBarAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <utility>

namespace tallyvane::MenuBarAccessibility {
namespace {

class Actions final : public QObject {
 public:
  Actions(QWidget& widget, QStringList names, std::function<void(const QString&)> act)
      : QObject(&widget), names_(std::move(names)), act_(std::move(act)) {}

  const QStringList& names() const { return names_; }
  void act(const QString& name) const { act_(name); }

 private:
  QStringList names_;
  std::function<void(const QString&)> act_;
};

const Actions* actionsOf(const QObject& object) {
  for (const QObject* child : object.children()) {
    if (const auto* actions = dynamic_cast<const Actions*>(child)) {
      return actions;
    }
  }
  return nullptr;
}

class Element final : public QAccessibleWidget {
 public:
  explicit Element(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QStringList actionNames() const override {
    const Actions* actions = actionsOf(*object());
    return actions ? actions->names() : QStringList();
  }

  void doAction(const QString& name) override {
    if (const Actions* actions = actionsOf(*object()); actions && actions->names().contains(name)) {
      actions->act(name);
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* elementFor(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && actionsOf(*widget)) {
    return new Element(widget);
  }
  return nullptr;
}

}  // namespace

void setActions(QWidget& widget, const QStringList& names, std::function<void(const QString&)> act) {
  install();
  delete actionsOf(widget);
  new Actions(widget, names, std::move(act));
  // A widget announces itself while it is built, which may already have made it a plain element.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
  if (element && !dynamic_cast<Element*>(element)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
  }
}

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(elementFor);
    return true;
  }();
  (void)installed;
}

}  // namespace tallyvane::MenuBarAccessibility
