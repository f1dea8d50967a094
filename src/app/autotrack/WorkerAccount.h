#pragma once

#include <cstdint>

#include "app/runtime/StoreHandle.h"
#include "service/TallyvaneWorkspaceBinding.h"
#include "store/ActivityStore.h"

namespace tallyvane {

// What an Auto Track worker's run works with, taken when it starts: the connection it belongs to
// (the controller's epoch, which every later step compares), that connection's store, and the
// service bound to its workspace.
struct WorkerAccount {
  std::int64_t connection = 0;
  rt::StoreHandle<ActivityStore> store;
  TallyvaneWorkspaceBinding service;
};

}  // namespace tallyvane
