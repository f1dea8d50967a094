#include "app/style/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace tallyvane {

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

void FlowLayout::setHorizontalSpacing(int spacing) {
  spacing_ = spacing;
  invalidate();
}

void FlowLayout::setLineSpacing(int spacing) {
  lineSpacing_ = spacing;
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) {
    return nullptr;
  }
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

QList<std::optional<QRect>> FlowLayout::arrange(std::optional<int> width) const {
  QList<std::optional<QRect>> frames;
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) {  // hidden widgets take no place
      frames.append(std::nullopt);
      continue;
    }
    QSize size = item->sizeHint();
    if (width && size.width() > *width) {
      size = QSize(*width, item->hasHeightForWidth() ? item->heightForWidth(*width) : size.height());
    }
    if (width && x > 0 && x + size.width() > *width) {
      y += rowHeight + lineSpacing_;
      x = 0;
      rowHeight = 0;
    }
    frames.append(QRect(QPoint(x, y), size));
    x += size.width() + spacing_;
    rowHeight = std::max(rowHeight, size.height());
  }
  return frames;
}

QSize FlowLayout::sizeThatFits(std::optional<int> width) const {
  int right = 0;
  int bottom = 0;
  for (const std::optional<QRect>& frame : arrange(width)) {
    if (frame) {
      right = std::max(right, frame->x() + frame->width());
      bottom = std::max(bottom, frame->y() + frame->height());
    }
  }
  return {width ? std::min(right, *width) : right, bottom};
}

int FlowLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int inner = std::max(0, width - margins.left() - margins.right());
  return sizeThatFits(inner).height() + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
  const QMargins margins = contentsMargins();
  return sizeThatFits(std::nullopt) +
         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const {
  // The narrowest the layout can go is its widest item on a row of its own.
  QSize size;
  for (QLayoutItem* item : items_) {
    if (!item->isEmpty()) {
      size = size.expandedTo(item->minimumSize());
    }
  }
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect contents = rect.marginsRemoved(contentsMargins());
  const QList<std::optional<QRect>> frames = arrange(contents.width());
  for (qsizetype i = 0; i < items_.size(); ++i) {
    if (const std::optional<QRect>& frame = frames.at(i)) {
      items_.at(i)->setGeometry(frame->translated(contents.topLeft()));
    }
  }
}

}  // namespace tallyvane
