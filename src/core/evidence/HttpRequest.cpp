#include "evidence/HttpRequest.h"

namespace tallyvane {

namespace {

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> HttpHeaderField::find(const std::vector<HttpHeaderField>& fields,
                                                 std::string_view name) {
  std::optional<std::string> result;
  for (const auto& field : fields) {
    if (!equalsIgnoringAsciiCase(field.name, name)) {
      continue;
    }
    if (result) {
      result->append(", ").append(field.value);
    } else {
      result = field.value;
    }
  }
  return result;
}

}  // namespace tallyvane
