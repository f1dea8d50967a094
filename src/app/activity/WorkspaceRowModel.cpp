#include "app/activity/WorkspaceRowModel.h"

#include <QString>

#include "app/style/Monogram.h"
#include "timers/TimerText.h"

namespace tallyvane {

std::string WorkspaceRowModel::monogram() const {
  const QString name = QString::fromStdString(workspace.name);
  qsizetype first = 0;
  while (first < name.size() && (name[first] == u' ' || name[first] == u'\t' || name[first] == QChar(0x00a0)))
    ++first;
  if (first == name.size())
    return {};
  return Monogram::initial(name.mid(first)).toStdString();
}

WorkspaceRowModel::Mark WorkspaceRowModel::mark() const {
  if (isCurrent)
    return Mark::checkmark;
  if (timerElsewhere())
    return Mark::arrow;
  return Mark::none;
}

WorkspaceRowModel::Background WorkspaceRowModel::background(bool hovering) const {
  if (timerElsewhere())
    return Background::accentSoft;
  if (hovering && !isCurrent)
    return Background::softSurface;
  return Background::clear;
}

double WorkspaceRowModel::backgroundOpacity(bool hovering) const {
  if (timerElsewhere() && !hovering)
    return 0.7;
  return 1.0;
}

std::string WorkspaceRowModel::help() const {
  if (isCurrent)
    return {};
  if (timerElsewhere())
    return "Go to your timer in " + workspace.name;
  return "Switch to " + workspace.name;
}

std::string WorkspaceRowModel::accessibilityLabel() const {
  std::string label = workspace.name;
  if (isCurrent)
    label += ", current workspace";
  if (timer)
    label += ", timer running, " + timer->title() + ", " + TimerText::duration(elapsedSeconds);
  return label;
}

std::string WorkspaceRowModel::timerLineTitle() const {
  if (!timer)
    return {};
  return "Timer running \u00b7 " + TimerText::menuItem(timer->title(), 60);
}

std::string WorkspaceRowModel::timerLineDuration() const {
  if (!timer)
    return {};
  return " \u00b7 " + TimerText::duration(elapsedSeconds);
}

}  // namespace tallyvane
