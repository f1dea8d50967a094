#include "evidence/ScreenText.h"

#include <unicode/unistr.h>

#include "evidence/CardNumbers.h"
#include "evidence/CredentialPatterns.h"
#include "evidence/ReadingOrder.h"
#include "foundation/Text.h"

namespace tallyvane::ScreenText {
namespace {

using icu::UnicodeString;

const UnicodeString& credentialReplacement() {
  static const UnicodeString text = UnicodeString::fromUTF8(redactedCredential);
  return text;
}

const UnicodeString& cardReplacement() {
  static const UnicodeString text = UnicodeString::fromUTF8(redactedCardNumber);
  return text;
}

std::string toUtf8(const UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string recognize(TextRecognizer& recognizer, const ScreenImage& image) {
  return recognizedText(recognizer.recognize(image));
}

void sortIntoReadingOrder(std::vector<RecognizedTextBox>& boxes) {
  ReadingOrder::sort(boxes);
}

std::string recognizedText(std::vector<RecognizedTextBox> boxes) {
  sortIntoReadingOrder(boxes);
  std::string joined;
  bool first = true;
  for (const RecognizedTextBox& box : boxes) {
    if (!box.bestCandidate) {
      continue;
    }
    if (!first) {
      joined += '\n';
    }
    joined += *box.bestCandidate;
    first = false;
  }
  return bounded(redactKnownSecrets(joined), recognizedTextBudget);
}

std::string redactKnownSecrets(std::string_view text) {
  UnicodeString working =
      UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  bool changed = CredentialPatterns::redact(working, credentialReplacement());
  changed = CardNumbers::redact(working, cardReplacement()) || changed;
  return changed ? toUtf8(working) : std::string(text);
}

std::string redactCardNumbers(std::string_view text) {
  UnicodeString working =
      UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  return CardNumbers::redact(working, cardReplacement()) ? toUtf8(working) : std::string(text);
}

std::string bounded(std::string_view text, std::size_t bytes) {
  return Text::prefixWithinUtf8Bytes(text, bytes);
}

}  // namespace tallyvane::ScreenText
