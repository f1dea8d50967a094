#pragma once

#include <QWidget>

#include <string>

#include "app/style/ActivityAppearance.h"

class QLabel;

namespace tallyvane {

// The toolbar's recording status: a dot in the brand accent while the status is exactly "Active"
// (muted otherwise, "active" included) and the status text, whole and on one line, in muted text.
// One accessible element holding the text.
class RecordingStatus final : public QWidget {
 public:
  explicit RecordingStatus(QWidget* parent = nullptr);

  void setStatus(const std::string& status, const ActivityAppearance& appearance);

  static bool isRecording(const std::string& status) { return status == "Active"; }
  QColor dotColour() const { return dot_; }
  QLabel& text() const { return *text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_;
  QColor dot_;
};

}  // namespace tallyvane
