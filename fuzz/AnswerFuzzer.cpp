// Service answers: the AI answers, the account and workspace answers and the timer answers. The
// first byte picks the decoder; an answer that does not fit fails with the decoder's documented
// error and nothing else.
#include "FuzzInput.h"
#include "activity/TallyvaneAPIError.h"
#include "evidence/ActivitySummaryResponse.h"
#include "evidence/QelResponse.h"
#include "service/TallyvaneAccount.h"
#include "service/TallyvaneWorkspace.h"
#include "timers/RunningTimer.h"
#include "timers/TimerEntryPage.h"
#include "timers/TodaySummary.h"

using namespace tallyvane;

namespace {

template <class Answer>
void decodeJson(std::string_view body) {
  const auto json = fuzz::json(body);
  if (!json) {
    return;
  }
  try {
    (void)Answer::fromJson(*json);
  } catch (const JsonFormatError&) {
  }
}

template <class Answer>
void decodeBody(std::string_view body) {
  try {
    (void)Answer::decode(body);
  } catch (const TallyvaneAPIError& error) {
    fuzz::require(error.kind() == TallyvaneAPIError::Kind::invalidResponse);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view body = fuzz::text(data + 1, size - 1);
  switch (data[0] % 7) {
    case 0:
      decodeJson<QelResponse>(body);
      break;
    case 1:
      decodeJson<ActivitySummaryResponse>(body);
      break;
    case 2:
      decodeJson<TallyvaneAccount>(body);
      break;
    case 3:
      decodeJson<TallyvaneWorkspace>(body);
      break;
    case 4:
      decodeJson<RunningTimer>(body);
      break;
    case 5:
      decodeBody<TimerEntryPage>(body);
      break;
    default:
      decodeBody<TodaySummary>(body);
      break;
  }
  return 0;
}
