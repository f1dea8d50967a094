#include "service/ActivityEpisodeSyncRequest.h"

namespace tallyvane {

Json ActivityEpisodeSyncRequest::toJson() const {
  Json items = Json::array();
  for (const ActivityEpisodeSyncItem& item : episodes) {
    items.push_back(item.toJson());
  }
  Json deleted = Json::array();
  for (const Uuid& id : deletedEpisodeIds) {
    deleted.push_back(id.string());
  }
  return Json{{"episodes", std::move(items)}, {"deletedEpisodeIds", std::move(deleted)}};
}

}  // namespace tallyvane
