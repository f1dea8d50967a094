#include "service/TallyvaneAccount.h"

#include "foundation/Text.h"

namespace tallyvane {

TallyvaneAccount TallyvaneAccount::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  TallyvaneAccount account;
  account.id = StrictJson::requiredString(json, "id");
  account.name = Text::trimmingWhitespaceAndNewlines(StrictJson::optionalString(json, "name").value_or(""));
  account.email = Text::trimmingWhitespaceAndNewlines(StrictJson::optionalString(json, "email").value_or(""));
  return account;
}

}  // namespace tallyvane
