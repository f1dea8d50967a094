#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "evidence/TextRecognizer.h"

namespace tallyvane::ScreenText {

// Every piece of screen evidence passes through here before it is stored or sent: credentials and
// card numbers are replaced, and texts are cut to byte budgets. All functions are thread-safe.

inline constexpr std::string_view redactedCredential = "[redacted credential]";
inline constexpr std::string_view redactedCardNumber = "[redacted card number]";
inline constexpr std::size_t recognizedTextBudget = 12'000;

// Reads the screenshot's text with `recognizer` and returns it in reading order, redacted and cut
// to `recognizedTextBudget` bytes. The recognizer's failure propagates.
std::string recognize(TextRecognizer& recognizer, const ScreenImage& image);

// The engine-independent part of `recognize`: reading order, one line per box with a reading,
// redaction and the byte budget.
std::string recognizedText(std::vector<RecognizedTextBox> boxes);

// Sorts boxes into reading order (higher lines first, then left to right). Stable.
void sortIntoReadingOrder(std::vector<RecognizedTextBox>& boxes);

// Replaces credentials with `redactedCredential`, then card numbers with `redactedCardNumber`.
std::string redactKnownSecrets(std::string_view text);

// Replaces every Luhn-valid card number with `redactedCardNumber`.
std::string redactCardNumbers(std::string_view text);

// The longest prefix of whole characters whose UTF-8 length is at most `bytes`.
std::string bounded(std::string_view text, std::size_t bytes);

}  // namespace tallyvane::ScreenText
