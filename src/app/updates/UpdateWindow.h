#pragma once

#include <QWidget>

#include "app/updates/UpdateWindowContent.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QHBoxLayout;
class QPushButton;

namespace tallyvane {

class UpdateChecker;

// The update window: a thin view of the checker's session (UpdateWindowContent) whose buttons
// call the checker. Closing it ends the session. Everything from the feed is plain text.
class UpdateWindow final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString windowId = QStringLiteral("updates");
  static inline const QString windowTitle = QStringLiteral("Software Update");

  explicit UpdateWindow(UpdateChecker& checker, QWidget* parent = nullptr);

  // The content shown now.
  const UpdateWindowContent& content() const { return content_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Return presses the default button, Escape the one that cancels or closes.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void replaceButtons();
  void fitHeight();
  void run(UpdateWindowContent::Action action);

  UpdateChecker& checker_;
  UpdateWindowContent content_;
  QLabel* title_;
  QLabel* message_;
  QPlainTextEdit* notes_;
  QLabel* location_;
  QProgressBar* progress_;
  QHBoxLayout* buttons_;
  // Of the buttons shown now: the default one and the one that cancels or closes the window.
  QPushButton* defaultButton_ = nullptr;
  QPushButton* dismissButton_ = nullptr;
};

}  // namespace tallyvane
