#include "app/calendar/InspectorHost.h"

#include <QEasingCurve>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app/style/ActivityAppearance.h"
#include "app/style/AppearancePreference.h"

namespace tallyvane {
namespace {

class LeadingRule final : public QWidget {
 public:
  LeadingRule(const AppearancePreference& preference, QWidget* parent)
      : QWidget(parent), preference_(preference) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), preference_.appearance(palette()).line);
  }

 private:
  const AppearancePreference& preference_;
};

}  // namespace

QVBoxLayout* makeInspectorColumn(QScrollArea& area, int spacing) {
  area.setWidgetResizable(true);
  area.setFrameShape(QFrame::NoFrame);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* content = new QWidget(&area);
  content->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(spacing);
  return column;
}

InspectorHost::InspectorHost(const AppearancePreference& preference, QWidget* parent)
    : QWidget(parent), preference_(preference), rule_(new LeadingRule(preference, this)) {
  setFixedWidth(0);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // A spring of a quarter second that barely overshoots reads as an ease-out.
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    openness_ = value.toDouble();
    place();
  });
  connect(&animation_, &QVariantAnimation::stateChanged, this,
          [this](QAbstractAnimation::State now, QAbstractAnimation::State before) {
            if ((now == QAbstractAnimation::Running) != (before == QAbstractAnimation::Running)) {
              Q_EMIT slidingChanged(now == QAbstractAnimation::Running);
            }
          });
  connect(&animation_, &QVariantAnimation::finished, this, [this] {
    if (!open_ && content_) {
      delete content_;
    }
  });
  hide();
}

void InspectorHost::setContent(QWidget* content) {
  if (content == content_) {
    // The content it is sliding out with comes back: the pane opens again.
    if (content != nullptr && !open_) {
      open_ = true;
      animateTo(1);
    }
    return;
  }
  if (content != nullptr) {
    delete content_;
    content_ = content;
    content->setParent(this);
    content->show();
    rule_->raise();
    open_ = true;
    animateTo(1);
  } else {
    open_ = false;
    animateTo(0);
  }
}

void InspectorHost::animateTo(double openness) {
  animation_.stop();
  const int duration = preference_.duration(250);
  if (duration == 0 || !window()->isVisible() || openness_ == openness) {
    openness_ = openness;
    place();
    if (!open_ && content_) {
      delete content_;
    }
    return;
  }
  animation_.setDuration(duration);
  animation_.setStartValue(openness_);
  animation_.setEndValue(openness);
  animation_.start();
}

void InspectorHost::place() {
  const int width = static_cast<int>(std::lround(paneWidth * openness_));
  setFixedWidth(width);
  setVisible(width > 0);
  if (content_) {
    content_->setGeometry(0, 0, paneWidth, height());
  }
  rule_->setGeometry(0, 0, 1, height());
}

void InspectorHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

}  // namespace tallyvane
