#include "app/style/TabOrder.h"

#include <QLayout>
#include <QScrollArea>

#include <algorithm>

namespace tallyvane::TabOrder {
namespace {

bool takesTab(const QWidget& widget) {
  return (widget.focusPolicy() & Qt::TabFocus) != 0;
}

void collect(const QWidget& widget, std::vector<QWidget*>& out);

// One widget met on the walk: a stop of its own, or the stops it holds.
void visit(QWidget& widget, std::vector<QWidget*>& out) {
  if (widget.isWindow()) {
    return;
  }
  if (takesTab(widget) && !qobject_cast<QScrollArea*>(&widget)) {
    out.push_back(&widget);
  } else {
    collect(widget, out);
  }
}

void collect(const QLayout& layout, std::vector<QWidget*>& out) {
  for (int i = 0; i < layout.count(); ++i) {
    QLayoutItem* item = layout.itemAt(i);
    if (QWidget* widget = item->widget()) {
      visit(*widget, out);
    } else if (const QLayout* inner = item->layout()) {
      collect(*inner, out);
    }
  }
}

void collect(const QWidget& widget, std::vector<QWidget*>& out) {
  if (const auto* area = qobject_cast<const QScrollArea*>(&widget)) {
    if (QWidget* content = area->widget()) {
      visit(*content, out);
    }
    return;
  }
  if (const QLayout* layout = widget.layout()) {
    collect(*layout, out);
    return;
  }
  for (QObject* child : widget.children()) {
    if (auto* inner = qobject_cast<QWidget*>(child)) {
      visit(*inner, out);
    }
  }
}

bool canTakeFocusNow(const QWidget& widget) {
  return widget.isVisible() && widget.isEnabled() && takesTab(widget);
}

}  // namespace

std::vector<QWidget*> stops(const QWidget& root) {
  std::vector<QWidget*> out;
  collect(root, out);
  return out;
}

void chain(const QWidget& root) {
  const std::vector<QWidget*> order = stops(root);
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }
}

bool move(const QWidget& root, bool next) {
  const QWidget* focused = root.window()->focusWidget();
  if (!focused) {
    return false;
  }
  const std::vector<QWidget*> order = stops(root);
  const auto here = std::find_if(order.begin(), order.end(), [focused](const QWidget* stop) {
    return stop == focused || stop->isAncestorOf(focused);
  });
  if (here == order.end()) {
    return false;
  }
  const auto size = static_cast<std::ptrdiff_t>(order.size());
  const std::ptrdiff_t start = here - order.begin();
  for (std::ptrdiff_t step = 1; step < size; ++step) {
    QWidget* candidate =
        order[static_cast<std::size_t>(((start + (next ? step : -step)) % size + size) % size)];
    if (canTakeFocusNow(*candidate)) {
      candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

}  // namespace tallyvane::TabOrder
