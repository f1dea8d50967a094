#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "app/style/ActivityAppearance.h"

class QLabel;

namespace tallyvane {

// A category in a capsule: its palette dot, its label ("Other activity" for "unknown") and, in the
// summary bar, the seconds spent in it. The inspector's pill is tinted with the category's colour,
// the summary bar's chips sit on the soft surface.
class CategoryPill final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { inspector, chip };

  CategoryPill(Kind kind, const std::string& category, std::optional<std::string> duration,
               QWidget* parent = nullptr);

  void setAppearance(const ActivityAppearance& appearance);
  // Another category in the same capsule (its dot, its label and, in the inspector, its tint).
  void setCategory(const std::string& category);

  const std::string& category() const { return category_; }
  QColor dotColour() const { return dot_; }
  QLabel& label() const { return *label_; }
  QLabel* duration() const { return duration_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  std::string category_;
  QColor dot_;
  QColor fill_;
  QLabel* label_;
  QLabel* duration_ = nullptr;
};

}  // namespace tallyvane
