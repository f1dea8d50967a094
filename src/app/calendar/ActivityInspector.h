#pragma once

#include <QScrollArea>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activity/ActivityDay.h"
#include "app/calendar/SessionCard.h"
#include "app/style/ActivityAppearance.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tallyvane {

class CalendarText;
class CategoryPill;
class InspectorCloseButton;

// The inspector of a selected activity block: its category, title, time and duration, then the
// sections "Summary" (or the sentence that it is still being organised), "Projects" and "Apps" when
// it has any, and "Actions" with the last failure and "Delete activity". While a deletion runs the
// close and delete buttons are disabled and a progress indicator shows. Titles and summaries are
// plain text that can be selected and copied.
class ActivityInspector final : public QScrollArea {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> remove;
    std::function<void()> close;
  };
  struct Model {
    ActivityDay::Block block;
    bool busy = false;
    std::optional<std::string> error;
  };

  ActivityInspector(const CalendarText& text, SessionCard::IconSource icons, Actions actions,
                    QWidget* parent = nullptr);

  void setModel(const Model& model, const ActivityAppearance& appearance);

  // The section titles in order, for the reader and for tests.
  QStringList sectionTitles() const;
  // A section's body text (its labels' texts, joined with new lines); empty when it is absent.
  QString sectionText(const QString& title) const;
  QLabel& title() const { return *title_; }
  QLabel& timeLine() const { return *time_; }
  QLabel& categoryLabel() const;
  QColor categoryColour() const;
  QAbstractButton& closeButton() const;
  QPushButton& deleteButton() const { return *delete_; }
  QProgressBar& progress() const { return *progress_; }
  QLabel& errorLabel() const { return *error_; }

 private:
  void rebuild(const ActivityDay::Block& block);
  QWidget* section(const QString& title, QWidget* body);
  void applyAppearance(const ActivityAppearance& appearance);

  const CalendarText& text_;
  SessionCard::IconSource icons_;
  Actions actions_;
  // What it shows, in the colours it shows it in.
  std::optional<Model> shown_;
  ActivityAppearance appearance_{ActivityAppearance::ColorScheme::light};
  QWidget* content_;
  QWidget* pillSlot_;
  CategoryPill* pill_ = nullptr;
  InspectorCloseButton* close_;
  QLabel* title_;
  QLabel* time_;
  QWidget* sections_;
  QLabel* summary_;
  QWidget* projectsSection_;
  QLabel* projects_;
  QWidget* appsSection_;
  QWidget* apps_;
  std::vector<QWidget*> appPills_;
  QLabel* error_;
  QPushButton* delete_;
  QProgressBar* progress_;
  QWidget* actionsSection_ = nullptr;
};

}  // namespace tallyvane
