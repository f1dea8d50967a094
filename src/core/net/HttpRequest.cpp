#include "net/HttpRequest.h"

#include "foundation/Ascii.h"

namespace tallyvane {

std::optional<std::string> HttpHeaderField::find(const std::vector<HttpHeaderField>& fields,
                                                 std::string_view name) {
  std::optional<std::string> result;
  for (const auto& field : fields) {
    if (!Ascii::equalsIgnoringCase(field.name, name)) {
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
