#include "evidence/ReadingOrder.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace tallyvane::ReadingOrder {

bool readsBefore(const RecognizedTextBox& a, const RecognizedTextBox& b) {
  if (std::abs(a.midY - b.midY) > 0.015) {
    return a.midY > b.midY;
  }
  return a.minX < b.minX;
}

namespace {

// `readsBefore` is not a strict weak ordering (the same-line test is not transitive), so it is
// applied by a plain stable merge sort that never assumes more than the comparator gives.
void mergeSort(std::vector<RecognizedTextBox>& items, std::vector<RecognizedTextBox>& scratch,
               std::size_t begin, std::size_t end) {
  if (end - begin < 2) {
    return;
  }
  const std::size_t middle = begin + (end - begin) / 2;
  mergeSort(items, scratch, begin, middle);
  mergeSort(items, scratch, middle, end);
  std::size_t left = begin;
  std::size_t right = middle;
  std::size_t out = begin;
  while (left < middle && right < end) {
    // Take from the right only when it strictly reads first, so equal boxes keep their order.
    if (readsBefore(items[right], items[left])) {
      scratch[out++] = std::move(items[right++]);
    } else {
      scratch[out++] = std::move(items[left++]);
    }
  }
  while (left < middle) {
    scratch[out++] = std::move(items[left++]);
  }
  while (right < end) {
    scratch[out++] = std::move(items[right++]);
  }
  std::move(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
            scratch.begin() + static_cast<std::ptrdiff_t>(end),
            items.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

void sort(std::vector<RecognizedTextBox>& boxes) {
  std::vector<RecognizedTextBox> scratch(boxes.size());
  mergeSort(boxes, scratch, 0, boxes.size());
}

}  // namespace tallyvane::ReadingOrder
