#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "app/style/ActivityAppearance.h"

class QLabel;

namespace tallyvane {

// A column header: a semibold title and, when given, a muted detail beside it ("Timers" with the
// day's tracked time, "Unavailable" or "None"). The help text shows while the pointer rests on it.
class CalendarLaneHeader : public QWidget {
  Q_OBJECT

 public:
  explicit CalendarLaneHeader(QWidget* parent = nullptr);

  void setContents(const std::string& title, const std::optional<std::string>& detail,
                   const std::optional<std::string>& help, const ActivityAppearance& appearance);

  QLabel& title() const { return *title_; }
  QLabel& detail() const { return *detail_; }

 private:
  QLabel* title_;
  QLabel* detail_;
};

}  // namespace tallyvane
