#include "app/calendar/CategoryPill.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/SessionCardStyle.h"
#include "app/style/ActivityPalette.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

constexpr int dotSize = 7;

void colour(QLabel& label, const QColor& colour) {
  QPalette colours = label.palette();
  colours.setColor(QPalette::WindowText, colour);
  label.setPalette(colours);
}

// The inspector's capsule is tinted with its category's colour.
QColor tint(QColor dot) {
  dot.setAlphaF(0.15F);
  return dot;
}

}  // namespace

CategoryPill::CategoryPill(Kind kind, const std::string& category, std::optional<std::string> duration,
                           QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      category_(category),
      dot_(ActivityPalette::color(category)),
      label_(PlainText::label(SessionCardStyle::categoryLabel(category), this)) {
  auto* row = new QHBoxLayout(this);
  const bool chip = kind == Kind::chip;
  row->setContentsMargins((chip ? 9 : 10) + dotSize + (chip ? 6 : 7), 5, chip ? 9 : 10, 5);
  row->setSpacing(6);
  const QFont font = calendarFont(this->font(), 11, chip ? QFont::Medium : QFont::DemiBold);
  label_->setFont(font);
  row->addWidget(label_);
  if (duration) {
    duration_ = PlainText::label(*duration, this);
    duration_->setFont(font);
    row->addWidget(duration_);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CategoryPill::setAppearance(const ActivityAppearance& appearance) {
  colour(*label_, appearance.ink);
  if (duration_ != nullptr) {
    colour(*duration_, appearance.muted);
  }
  if (kind_ == Kind::chip) {
    fill_ = appearance.softSurface;
  } else {
    fill_ = tint(dot_);
  }
  update();
}

void CategoryPill::setCategory(const std::string& category) {
  if (category == category_) {
    return;
  }
  category_ = category;
  dot_ = ActivityPalette::color(category);
  PlainText::setText(*label_, SessionCardStyle::categoryLabel(category));
  if (kind_ == Kind::inspector && fill_.isValid()) {
    fill_ = tint(dot_);
  }
  update();
}

void CategoryPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath capsule;
  const QRectF frame(rect());
  capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
  painter.fillPath(capsule, fill_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot_);
  const double leading = kind_ == Kind::chip ? 9 : 10;
  painter.drawEllipse(QRectF(leading, (frame.height() - dotSize) / 2, dotSize, dotSize));
}

}  // namespace tallyvane
