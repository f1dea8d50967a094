#pragma once

#include "activity/ActivityEpisode.h"
#include "store/SharedList.h"

namespace tallyvane {

// The store's episodes as it hands them out, shared and never copied.
using EpisodeList = SharedList<ActivityEpisode>;

}  // namespace tallyvane
