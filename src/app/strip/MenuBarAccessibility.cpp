#include "app/strip/MenuBarAccessibility.h"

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

// Marks a decorative widget.
class Decoration final : public QObject {
 public:
  explicit Decoration(QWidget& widget) : QObject(&widget) {}
};

bool decorative(const QObject& object) {
  for (const QObject* child : object.children()) {
    if (dynamic_cast<const Decoration*>(child)) {
      return true;
    }
  }
  return false;
}

class Hidden final : public QAccessibleWidget {
 public:
  explicit Hidden(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

  QAccessible::State state() const override {
    QAccessible::State hidden = QAccessibleWidget::state();
    hidden.invisible = true;
    return hidden;
  }
  QString text(QAccessible::Text) const override { return {}; }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Drops an element made before the widget was marked, so the next query asks the factory again.
void forget(QWidget& widget) {
  if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
  }
}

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
  if (widget && decorative(*widget)) {
    return new Hidden(widget);
  }
  return nullptr;
}

}  // namespace

void setActions(QWidget& widget, const QStringList& names, std::function<void(const QString&)> act) {
  install();
  delete actionsOf(widget);
  new Actions(widget, names, std::move(act));
  // A widget announces itself while it is built, which may already have made it a plain element.
  forget(widget);
}

void hide(QWidget& widget) {
  install();
  if (!decorative(widget)) {
    new Decoration(widget);
  }
  forget(widget);
}

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(elementFor);
    return true;
  }();
  (void)installed;
}

}  // namespace tallyvane::MenuBarAccessibility
