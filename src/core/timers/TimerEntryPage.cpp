#include "timers/TimerEntryPage.h"

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {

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
