#pragma once

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>
#include <cstdint>
#include <functional>
#include <string>

#include "app/activity/WorkspaceSwitcherModel.h"
#include "app/style/ActivityAppearance.h"

class QLabel;
class QVBoxLayout;

namespace tallyvane {

class AppearancePreference;

// The switcher's list, opened as a popup under the switcher: a header, the notice when the current
// workspace does not track time, one row per workspace and the link to manage them on the web.
// Choosing the current row does nothing; another row closes the list, then switches.
class WorkspaceList : public QFrame {
 public:
  WorkspaceList(const WorkspaceChoices& choices, const ActivityAppearance& appearance,
                std::function<void(const std::string&)> choose, std::function<void()> manage,
                QWidget* parent = nullptr);

  // Shows `choices` in place: the rows of the same workspaces keep their buttons.
  void setChoices(const WorkspaceChoices& choices);

  // The row buttons, in the list's order, and the link.
  const std::vector<QPushButton*>& rows() const { return rows_; }
  QPushButton& manageLink() const { return *manage_; }

 private:
  ActivityAppearance appearance_;
  std::function<void(const std::string&)> choose_;
  QWidget* notice_;
  QLabel* noticeText_;
  QVBoxLayout* rowsLayout_;
  std::vector<QPushButton*> rows_;
  QPushButton* manage_;
};

// The toolbar button that names the workspace timers and Auto Track use and opens the list of
// workspaces. While the timer runs in another workspace it starts with a timer symbol; after each
// successful switch its name flashes in the accent text colour, unless motion is reduced.
class WorkspaceSwitcher : public QPushButton {
  Q_OBJECT

 public:
  using Choose = std::function<void(const std::string& workspaceID)>;

  WorkspaceSwitcher(const AppearancePreference& preference, Choose choose, std::function<void()> manage,
                    QWidget* parent = nullptr);
  ~WorkspaceSwitcher() override;

  void setChoices(const WorkspaceChoices& choices);
  const WorkspaceChoices& choices() const { return model_.choices; }
  // A change of the count (not the first value) flashes the name.
  void setSwitchCount(std::int64_t count);
  // How far the name is drawn in the accent text colour, 1 to 0.
  double flash() const { return flash_; }
  // The open list, if any.
  WorkspaceList* list() const { return list_.data(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void toggleList();
  void closeList();
  void startFlash();
  ActivityAppearance appearance() const;

  const AppearancePreference& preference_;
  Choose choose_;
  std::function<void()> manage_;
  WorkspaceSwitcherModel model_;
  std::optional<std::int64_t> switchCount_;
  double flash_ = 0;
  QVariantAnimation fade_;
  QPointer<WorkspaceList> list_;
};

}  // namespace tallyvane
