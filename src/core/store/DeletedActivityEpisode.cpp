#include "store/DeletedActivityEpisode.h"

namespace tallyvane {

Json DeletedActivityEpisode::toJson() const {
  Json list = Json::array();
  for (const ActivityEpisodeInterval& interval : intervals) {
    list.push_back(interval.toJson());
  }
  return Json{
      {"id", StrictJson::fromUuid(id)}, {"intervals", std::move(list)}, {"acknowledged", acknowledged}};
}

DeletedActivityEpisode DeletedActivityEpisode::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return DeletedActivityEpisode{
      .id = StrictJson::requiredUuid(json, "id"),
      .intervals =
          StrictJson::asArray(StrictJson::required(json, "intervals"), ActivityEpisodeInterval::fromJson),
      .acknowledged = StrictJson::requiredBool(json, "acknowledged"),
  };
}

}  // namespace tallyvane
