#include "app/activity/WorkspaceSwitchBanner.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/activity/ActivitySymbol.h"
#include "app/activity/BannerText.h"

namespace tallyvane {

namespace {

// The dismiss target: the whole 22 × 22 square takes the click; only the cross is drawn.
class DismissButton final : public QPushButton {
 public:
  explicit DismissButton(QWidget* parent) : QPushButton(parent) {
    setFixedSize(22, 22);
    setFlat(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
  }
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    ActivitySymbol::paint(painter, ActivitySymbol::Shape::close, QRectF(7, 7, 8, 8), color);
  }
};

}  // namespace

WorkspaceSwitchBanner::WorkspaceSwitchBanner(std::function<void()> dismiss, QWidget* parent)
    : BannerFrame(parent), onDismiss_(std::move(dismiss)) {
  symbol_ = new ActivitySymbol(ActivitySymbol::Shape::checkCircle, 16, this);
  texts_ = new QWidget(this);
  auto* column = new QVBoxLayout(texts_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  title_ = BannerText::label(13, QFont::DemiBold, texts_);
  title_->setWordWrap(true);
  detail_ = BannerText::label(12, QFont::Normal, texts_);
  detail_->setWordWrap(true);
  column->addWidget(title_);
  column->addWidget(detail_);
  dismiss_ = new DismissButton(this);
  dismiss_->setToolTip(QStringLiteral("Dismiss"));
  dismiss_->setAccessibleName(QStringLiteral("Dismiss"));
  connect(dismiss_, &QPushButton::clicked, this, [this] {
    if (onDismiss_)
      onDismiss_();
  });
  row().addWidget(symbol_);
  row().addWidget(texts_, 1);
  row().addSpacing(8);
  row().addWidget(dismiss_);
  apply();
}

void WorkspaceSwitchBanner::setNotice(const WorkspaceSwitchNotice& notice) {
  notice_ = notice;
  apply();
}

void WorkspaceSwitchBanner::setAppearance(const ActivityAppearance& appearance) {
  appearance_ = appearance;
  apply();
}

void WorkspaceSwitchBanner::apply() {
  const bool failed = notice_.failed;
  setColors(failed ? appearance_.softSurface : appearance_.accentSoft, appearance_.line);
  symbol_->setShape(failed ? ActivitySymbol::Shape::warning : ActivitySymbol::Shape::checkCircle);
  symbol_->setColor(failed ? appearance_.muted : ActivityAppearance::accent());
  title_->setText(QString::fromStdString(notice_.title));
  detail_->setText(QString::fromStdString(notice_.detail.value_or(std::string())));
  detail_->setVisible(notice_.detail.has_value());
  BannerText::color(*title_, appearance_.ink);
  BannerText::color(*detail_, appearance_.muted);
  static_cast<DismissButton*>(dismiss_)->color = appearance_.muted;
  dismiss_->update();
  texts_->setAccessibleName(QString::fromStdString(notice_.spokenText()));
}

}  // namespace tallyvane
