#include "timers/TimerEntryPage.h"

#include "activity/TallyvaneAPIError.h"
#include "foundation/Iso8601.h"

namespace tallyvane {

Date TimerEntryPage::decodeDate(const Json& value) {
  // Iso8601::parse takes the text with and without fractional seconds.
  if (const std::optional<Date> date = Iso8601::parse(StrictJson::asString(value))) {
    return *date;
  }
  throw JsonFormatError("expected an ISO 8601 date");
}

TimerEntryPage TimerEntryPage::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  TimerEntryPage page;
  page.entries = StrictJson::asArray(StrictJson::required(json, "entries"), TimerEntry::fromJson);
  page.nextCursor = StrictJson::optionalString(json, "nextCursor");
  return page;
}

TimerEntryPage TimerEntryPage::decode(std::string_view body) {
  try {
    return fromJson(StrictJson::parse(body));
  } catch (const JsonFormatError&) {
    throw TallyvaneAPIError::invalidResponse();
  }
}

}  // namespace tallyvane
