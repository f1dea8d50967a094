#include "app/updates/UpdateWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/updates/UpdateChecker.h"

namespace tallyvane {
namespace {

QLabel* plainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The buttons that leave the update for later: Escape presses the one the window shows.
bool dismisses(UpdateWindowContent::Action action) {
  using Action = UpdateWindowContent::Action;
  return action == Action::cancel || action == Action::close || action == Action::remindLater;
}

}  // namespace

UpdateWindow::UpdateWindow(UpdateChecker& checker, QWidget* parent)
    : QWidget(parent),
      checker_(checker),
      title_(plainLabel(this)),
      message_(plainLabel(this)),
      notes_(new QPlainTextEdit(this)),
      location_(plainLabel(this)),
      progress_(new QProgressBar(this)),
      buttons_(new QHBoxLayout()) {
  setWindowTitle(windowTitle);
  QFont heading = title_->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.2);
  title_->setFont(heading);
  notes_->setReadOnly(true);
  notes_->setMinimumHeight(160);
  location_->setObjectName(QStringLiteral("location"));
  progress_->setTextVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(10);
  layout->addWidget(title_);
  layout->addWidget(message_);
  layout->addWidget(notes_, 1);
  layout->addWidget(location_);
  layout->addWidget(progress_);
  layout->addStretch(0);
  layout->addLayout(buttons_);
  setMinimumWidth(480);

  connect(&checker_, &UpdateChecker::sessionChanged, this, &UpdateWindow::refresh);
  refresh();
}

void UpdateWindow::refresh() {
  const UpdateWindowContent next = UpdateWindowContent::make(checker_.session(), checker_.currentVersion());
  const bool buttonsChanged = next.buttons != content_.buttons || buttons_->count() == 0;
  // A step that shows other parts or texts than the last: the window fits it, neither keeping the
  // room of release notes that went nor cutting texts that grew. Progress alone changes nothing.
  const bool reshaped = buttonsChanged || next.title != content_.title || next.message != content_.message ||
                        next.notes != content_.notes || next.location != content_.location ||
                        next.showsProgress != content_.showsProgress;
  content_ = next;
  title_->setText(QString::fromStdString(content_.title));
  message_->setText(QString::fromStdString(content_.message));
  message_->setVisible(!content_.message.empty());
  if (notes_->toPlainText().toStdString() != content_.notes)
    notes_->setPlainText(QString::fromStdString(content_.notes));
  notes_->setVisible(!content_.notes.empty());
  location_->setText(QString::fromStdString(content_.location));
  location_->setVisible(!content_.location.empty());
  progress_->setVisible(content_.showsProgress);
  progress_->setRange(0, content_.progressPercent < 0 ? 0 : 100);
  if (content_.progressPercent >= 0)
    progress_->setValue(content_.progressPercent);
  if (buttonsChanged)
    replaceButtons();
  // Before the first showing Qt sizes the window itself; after a change, once the layout has
  // taken in the parts just shown or hidden.
  if (reshaped && isVisible())
    QMetaObject::invokeMethod(this, &UpdateWindow::fitHeight, Qt::QueuedConnection);
}

void UpdateWindow::replaceButtons() {
  defaultButton_ = nullptr;
  dismissButton_ = nullptr;
  while (QLayoutItem* item = buttons_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  buttons_->addStretch(1);
  for (std::size_t i = 0; i < content_.buttons.size(); ++i) {
    const UpdateWindowContent::Button& button = content_.buttons[i];
    auto* push = new QPushButton(QString::fromStdString(button.text), this);
    push->setObjectName(QString::fromStdString(button.text));
    push->setDefault(i + 1 == content_.buttons.size());
    push->setAutoDefault(false);
    const UpdateWindowContent::Action action = button.action;
    if (push->isDefault())
      defaultButton_ = push;
    if (dismisses(action) && !dismissButton_)
      dismissButton_ = push;
    connect(push, &QPushButton::clicked, this, [this, action] { run(action); });
    buttons_->addWidget(push);
  }
}

void UpdateWindow::fitHeight() {
  layout()->activate();
  const int wanted = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
  resize(width(), std::max(wanted, minimumSizeHint().height()));
}

void UpdateWindow::run(UpdateWindowContent::Action action) {
  using Action = UpdateWindowContent::Action;
  switch (action) {
    case Action::cancel:
    case Action::close:
    case Action::remindLater:
      close();
      break;
    case Action::download:
      checker_.download();
      break;
    case Action::showInFolder:
      checker_.showInFolder();
      break;
    case Action::install:
      checker_.install();
      break;
  }
}

void UpdateWindow::keyPressEvent(QKeyEvent* event) {
  // The window is no dialog, so nothing presses its drawn default button for it. A key a focused
  // control took (a focused button's own Return) never reaches here.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  QPushButton* pressed = nullptr;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
    pressed = defaultButton_;
  else if (plain && event->key() == Qt::Key_Escape)
    pressed = dismissButton_;
  if (pressed && pressed->isEnabled()) {
    pressed->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
  checker_.dismiss();
  QWidget::closeEvent(event);
}

}  // namespace tallyvane
