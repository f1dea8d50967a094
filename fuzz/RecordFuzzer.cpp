// Stored records read back from disk: a record that decodes must survive writing and reading again
// unchanged, and anything else must fail with JsonFormatError only.
#include "FuzzInput.h"
#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"

using namespace tallyvane;

namespace {

template <class Record>
void roundTrip(const Json& json) {
  try {
    const Record record = Record::fromJson(json);
    fuzz::require(Record::fromJson(StrictJson::parse(StrictJson::dumpCompact(record.toJson()))) == record);
  } catch (const JsonFormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const auto json = fuzz::json(fuzz::text(data + 1, size - 1));
  if (!json) {
    return 0;
  }
  switch (data[0] % 4) {
    case 0:
      roundTrip<Observation>(*json);
      break;
    case 1:
      roundTrip<ActivityEpisode>(*json);
      break;
    case 2:
      roundTrip<ActivityEpisodeInterval>(*json);
      break;
    default:
      roundTrip<ActivityEpisodeResult>(*json);
      break;
  }
  return 0;
}
