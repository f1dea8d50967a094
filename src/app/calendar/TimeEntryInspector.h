#pragma once

#include <QScrollArea>

#include <functional>
#include <optional>

#include "app/calendar/CalendarLaneFormats.h"
#include "app/calendar/TimeEntryInspectorModel.h"
#include "app/style/ActivityAppearance.h"

class QAbstractButton;
class QDateTimeEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tallyvane {

// The inspector of a selected time entry: its project, client and note, and for a completed
// entry a form that edits its start and end within the entry's bounds; for a running entry its
// start and a notice. It keeps nothing between updates: the host hands in the model each time and
// does the work of each action. The close button has no key of its own; the calendar's Escape
// serves it.
class TimeEntryInspector : public QScrollArea {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(std::optional<TimerEntryInterval>)> writeDraft;
    std::function<void()> save;
    std::function<void()> cancel;
    std::function<void()> remove;
    std::function<void()> close;
  };

  TimeEntryInspector(CalendarLaneFormats formats, Actions actions, QWidget* parent = nullptr);

  void setModel(TimeEntryInspectorModel model, const ActivityAppearance& appearance);
  const std::optional<TimeEntryInspectorModel>& model() const { return model_; }

  // The controls, for tests.
  QDateTimeEdit& startPicker() const { return *start_; }
  QDateTimeEdit& endPicker() const { return *end_; }
  QPushButton& saveButton() const { return *save_; }
  QPushButton& cancelButton() const { return *cancel_; }
  QPushButton& deleteButton() const { return *delete_; }
  QAbstractButton& closeButton() const { return *close_; }
  QLabel& messageLabel() const { return *message_; }
  QWidget& editForm() const { return *editForm_; }
  QWidget& readOnlyView() const { return *readOnly_; }

 private:
  void applyColors(const ActivityAppearance& appearance);
  void pickerMoved(bool start);

  CalendarLaneFormats formats_;
  Actions actions_;
  std::optional<TimeEntryInspectorModel> model_;
  QWidget* content_;
  QWidget* glyph_;
  QLabel* title_;
  QAbstractButton* close_;
  QLabel* project_;
  QLabel* client_;
  QLabel* note_;
  QWidget* rule_;
  QWidget* editForm_;
  QDateTimeEdit* start_;
  QDateTimeEdit* end_;
  QLabel* length_;
  QLabel* message_;
  QPushButton* save_;
  QPushButton* cancel_;
  QProgressBar* progress_;
  QLabel* hint_;
  QWidget* deleteRule_;
  QPushButton* delete_;
  QWidget* readOnly_;
  QLabel* startedAt_;
  QLabel* notice_;
};

}  // namespace tallyvane
