#include "app/onboarding/AppBundleDragSource.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <utility>

#include "app/onboarding/ApplicationIcon.h"

namespace tallyvane {

AppBundleDragSource::AppBundleDragSource(QUrl desktopEntry, DragTexts texts, QWidget* parent)
    : QWidget(parent), desktopEntry_(std::move(desktopEntry)) {
  if (texts == DragTexts::shown) {
    setAccessibleName(QString::fromUtf8(accessibleNameWithTexts));
    setToolTip(QString::fromUtf8(toolTipText));
  } else {
    setAccessibleName(QStringLiteral("Tallyvane"));
  }
  qApp->installEventFilter(this);
}

QMimeData* AppBundleDragSource::makeMimeData() {
  auto* offered = new QMimeData;
  offered->setUrls({desktopEntry_});
  offered_ = offered;
  return offered;
}

void AppBundleDragSource::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ApplicationIcon::draw(painter, rect());
}

void AppBundleDragSource::mousePressEvent(QMouseEvent* event) {
  // A press is the start of a drag and nothing else: it goes to no other widget.
  event->accept();
  if (event->button() == Qt::LeftButton) {
    pressedAt_ = event->position().toPoint();
  }
}

void AppBundleDragSource::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  pressedAt_.reset();
}

void AppBundleDragSource::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!pressedAt_ || !(event->buttons() & Qt::LeftButton) || desktopEntry_.isEmpty() ||
      (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
    return;
  }
  const QPoint hotSpot = *pressedAt_;
  pressedAt_.reset();
  QPixmap picture(size() * devicePixelRatioF());
  picture.setDevicePixelRatio(devicePixelRatioF());
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    ApplicationIcon::draw(painter, rect());
  }
  // The drag runs its own event loop, in which the onboarding window may redraw and let this icon
  // go; the drag therefore belongs to the application and nothing here is touched after it.
  auto* drag = new QDrag(qApp);
  drag->setMimeData(makeMimeData());
  drag->setPixmap(picture);
  drag->setHotSpot(hotSpot);
  drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
  drag->deleteLater();
}

bool AppBundleDragSource::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (offered_ && static_cast<QDropEvent*>(event)->mimeData() == offered_.data()) {
        event->ignore();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tallyvane
