#include "support/app/PlainTextAudit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace tallyvane::testing {
namespace {

// What Qt shows for a text it reads as rich text.
QString rendered(const QString& text, bool rich) {
  if (!rich)
    return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

QString tooltipShown(const QString& tip) {
  return rendered(tip, Qt::mightBeRichText(tip));
}

// A mnemonic's "&" is not drawn; "&&" draws one "&".
QString withoutMnemonic(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size())
      ++i;
    shown += text[i];
  }
  return shown;
}

QString nameOf(const QObject& object) {
  QString name = QString::fromLatin1(object.metaObject()->className());
  if (!object.objectName().isEmpty())
    name += QStringLiteral(" \"") + object.objectName() + QStringLiteral("\"");
  return name;
}

class Audit {
 public:
  void check(const QObject& where, const char* what, const QString& shown) {
    const QString normal = shown.normalized(QString::NormalizationForm_C);
    if (!normal.contains(fragment_) || normal.contains(whole_))
      return;
    faults.push_back(nameOf(where).toStdString() + " " + what + ": " + shown.toStdString());
  }

  // A row's tooltip shows only where its menu shows tooltips (a tool button shows its own).
  void action(const QAction& action, bool tooltipsShown) {
    check(action, "menu row", withoutMnemonic(action.text()));
    if (tooltipsShown)
      check(action, "tooltip", tooltipShown(action.toolTip()));
    if (const QMenu* menu = action.menu())
      for (const QAction* row : menu->actions())
        this->action(*row, menu->toolTipsVisible());
  }

  void rows(const QAbstractItemView& view) {
    const QAbstractItemModel* model = view.model();
    if (!model)
      return;
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
      for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
        const QModelIndex index = model->index(row, column, view.rootIndex());
        check(view, "row", model->data(index, Qt::DisplayRole).toString());
        check(view, "row tooltip", tooltipShown(model->data(index, Qt::ToolTipRole).toString()));
        check(view, "row accessible name", model->data(index, Qt::AccessibleTextRole).toString());
      }
    }
  }

  void widget(const QWidget& widget) {
    check(widget, "tooltip", tooltipShown(widget.toolTip()));
    check(widget, "window title", widget.windowTitle());
    if (QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget))) {
      check(widget, "accessible name", accessible->text(QAccessible::Name));
      check(widget, "accessible description", accessible->text(QAccessible::Description));
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      const QString shown = rendered(label->text(), rich);
      check(widget, "text", label->buddy() ? withoutMnemonic(shown) : shown);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
      check(widget, "text", withoutMnemonic(button->text()));
    } else if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
      check(widget, "text", line->text());
      check(widget, "placeholder", line->placeholderText());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
      check(widget, "text", plain->toPlainText());
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
      check(widget, "text", edit->toPlainText());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
      for (int row = 0; row < combo->count(); ++row)
        check(widget, "row", combo->itemText(row));
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
      rows(*view);
    }
    const auto* menu = qobject_cast<const QMenu*>(&widget);
    for (const QAction* action : widget.actions())
      this->action(*action, menu && menu->toolTipsVisible());
  }

  std::vector<std::string> faults;

 private:
  // A piece that every showing of the text keeps, and the text itself, both in NFC.
  const QString whole_ = QString::fromStdString(outsideText).normalized(QString::NormalizationForm_C);
  const QString fragment_ = QStringLiteral("cole");
};

}  // namespace

std::vector<std::string> plainTextFaults(const QWidget& root) {
  Audit audit;
  audit.widget(root);
  for (const QWidget* child : root.findChildren<QWidget*>())
    audit.widget(*child);
  return std::move(audit.faults);
}

}  // namespace tallyvane::testing
