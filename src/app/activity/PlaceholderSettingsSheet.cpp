#include "app/activity/PlaceholderSettingsSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyvane {

PlaceholderSettingsSheet::PlaceholderSettingsSheet(QWidget& window) : QDialog(&window) {
  setWindowTitle(QStringLiteral("Settings"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Settings"), this);
  title->setTextFormat(Qt::PlainText);
  QFont font = title->font();
  font.setBold(true);
  font.setPixelSize(15);
  title->setFont(font);
  column->addWidget(title);
  column->addStretch(1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
  done->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  column->addWidget(buttons);
  resize(420, 240);
}

}  // namespace tallyvane
