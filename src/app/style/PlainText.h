#pragma once

#include <QString>

#include <string_view>

class QLabel;
class QMessageBox;
class QWidget;

namespace tallyvane {

// Text that comes from outside (titles, summaries, project, client, workspace and application
// names, notes) is shown exactly as written. Qt reads a string that looks like markup as rich
// text, which would let captured or served text load images or files and change the layout; these
// helpers never let it.
namespace PlainText {

QString qt(std::string_view text);
// A label that never reads markup.
QLabel* label(std::string_view text, QWidget* parent = nullptr);
void setText(QLabel& label, std::string_view text);
// Tooltips are always rich text to Qt's eyes once they look like markup, so the text is escaped
// and wrapped, and shows as written (line breaks kept).
QString toolTip(std::string_view text);
// Also gives the widget the text as its accessible description, which otherwise reads the
// escaped tooltip, markup and all. An empty text clears both.
void setToolTip(QWidget& widget, std::string_view text);
// A button's or menu row's text: an "&" from outside is shown as written, never taken as a
// keyboard mnemonic.
QString buttonText(std::string_view text);
// A message box whose text and informative text are never read as markup.
void plainMessages(QMessageBox& box);
// Qt makes the informative text's label when the text is first set, reading markup and opening
// links whatever format the box was given: this sets the text, then makes its label plain.
void setInformativeText(QMessageBox& box, std::string_view text);

}  // namespace PlainText
}  // namespace tallyvane
