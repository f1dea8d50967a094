#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>

#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/timers/StartTimerForm.h"
#include "app/timers/StartTimerSource.h"

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyvane {

struct ActivityAppearance;

// The "Start Timer" window (object name "start-timer"): a client, one of its projects, an optional
// description and the billable choice, then "Start Timer". One window, kept by whoever opens it;
// closing hides it. Every time it is shown it loads the clients (again after each new connection
// of the source) and the chosen client's projects; hiding it stops the loads.
//
// A start runs in `starts`, a scope that must outlive the source's use and may outlive this
// window: closing or destroying the window never cancels a start, and a start that ends after the
// window is gone touches nothing of it. The window's own loads run in a scope of its own.
class StartTimerView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* identifier = "start-timer";

  StartTimerView(StartTimerSource& source, rt::TaskScope& starts, QWidget* parent = nullptr);
  ~StartTimerView() override;
  StartTimerView(const StartTimerView&) = delete;
  StartTimerView& operator=(const StartTimerView&) = delete;

  const StartTimerForm& form() const { return form_; }

  // Starts the chosen project's timer unless no project is chosen or a start runs already.
  void start();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void loadClients();
  void loadProjects();
  rt::Task<> clientLoad(int load);
  rt::Task<> projectLoad(int load, std::string requested);
  void stopLoads();
  void finishStart(const std::optional<std::string>& failure);

  void chooseClient(int index);
  void chooseProject(int index);
  void render();
  void renderNotice();
  void restyle(const ActivityAppearance& appearance);

  StartTimerSource* source_;
  rt::TaskScope* starts_;
  StartTimerForm form_;
  int clientLoads_ = 0;   // the newest client load; older ones are dropped
  int projectLoads_ = 0;  // the newest project load; older ones are dropped
  rt::TaskHandle clientTask_;
  rt::TaskHandle projectTask_;

  QWidget* content_ = nullptr;
  QFrame* group_ = nullptr;
  QLineEdit* description_ = nullptr;
  QComboBox* clientPicker_ = nullptr;
  QComboBox* projectPicker_ = nullptr;
  QAbstractButton* billable_ = nullptr;
  QLabel* noticeIcon_ = nullptr;
  QLabel* noticeText_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QColor errorColor_;
  QColor mutedColor_;

  rt::TaskScope loads_;  // last: destroyed first, before the state its tasks use
};

}  // namespace tallyvane
