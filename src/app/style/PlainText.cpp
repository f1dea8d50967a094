#include "app/style/PlainText.h"

#include <QLabel>
#include <QMessageBox>

namespace tallyvane::PlainText {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* label(std::string_view text, QWidget* parent) {
  auto* made = new QLabel(parent);
  setText(*made, text);
  return made;
}

void setText(QLabel& label, std::string_view text) {
  label.setTextFormat(Qt::PlainText);
  label.setText(qt(text));
}

QString toolTip(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  QString escaped = qt(text).toHtmlEscaped();
  escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

void setToolTip(QWidget& widget, std::string_view text) {
  widget.setToolTip(toolTip(text));
  widget.setAccessibleDescription(qt(text));
}

QString buttonText(std::string_view text) {
  QString escaped = qt(text);
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return escaped;
}

void plainMessages(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
}

void setInformativeText(QMessageBox& box, std::string_view text) {
  const QString shown = qt(text);
  box.setInformativeText(shown);
  plainMessages(box);
  for (QLabel* label : box.findChildren<QLabel*>()) {
    if (label->text() == shown) {
      label->setTextFormat(Qt::PlainText);
      label->setOpenExternalLinks(false);
    }
  }
}

}  // namespace tallyvane::PlainText
