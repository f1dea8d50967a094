#include "app/tray/MenuSpecQMenu.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

namespace tallyvane::MenuSpecQMenu {
namespace {

void addRows(QMenu& menu, const std::vector<MenuRow>& rows) {
  for (const MenuRow& row : rows) {
    if (row.kind == MenuRow::Kind::separator) {
      menu.addSeparator();
      continue;
    }
    if (row.kind == MenuRow::Kind::submenu) {
      QMenu* sub = menu.addMenu(escaped(row.text));
      sub->setEnabled(row.enabled);
      addRows(*sub, row.children);
      continue;
    }
    QAction* action = menu.addAction(escaped(row.text));
    action->setEnabled(row.enabled);
    if (!row.glyph.empty()) {
      action->setIcon(QIcon::fromTheme(QString::fromStdString(row.glyph)));
    }
    if (!row.shortcut.empty()) {
      action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(row.shortcut)));
    }
    if (row.kind == MenuRow::Kind::action && row.run) {
      QObject::connect(action, &QAction::triggered, action, [run = row.run] { run(); });
    }
  }
}

}  // namespace

QString escaped(const std::string& text) {
  QString out = QString::fromStdString(text);
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return out;
}

void fill(QMenu& menu, const MenuSpec& spec) {
  menu.clear();
  for (QMenu* sub : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    delete sub;
  }
  addRows(menu, spec.rows);
}

}  // namespace tallyvane::MenuSpecQMenu
