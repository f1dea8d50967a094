#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tallyvane {

// Accessibility actions for the designer's chips and palette entries: each such widget is one
// element, its children hidden, offering the named actions.
namespace MenuBarAccessibility {

// Each action calls `act` with its name. Lasts as long as the widget.
void setActions(QWidget& widget, const QStringList& names, std::function<void(const QString&)> act);

// Leaves a purely decorative widget out of what assistive technology reads.
void hide(QWidget& widget);

// Makes the desktop's accessibility see those actions; once per process is enough.
void install();

}  // namespace MenuBarAccessibility
}  // namespace tallyvane
