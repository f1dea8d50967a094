#pragma once

#include <vector>

#include "evidence/TextRecognizer.h"

namespace tallyvane::ReadingOrder {

// Whether `a` is read before `b`: a box whose mid height differs by more than 0.015 from the
// other's comes first when it is higher; otherwise the one further left comes first.
bool readsBefore(const RecognizedTextBox& a, const RecognizedTextBox& b);

// Sorts boxes into reading order (higher lines first, then left to right). Stable.
void sort(std::vector<RecognizedTextBox>& boxes);

}  // namespace tallyvane::ReadingOrder
