#pragma once

#include <functional>
#include <memory>

#include "app/runtime/BlockingPool.h"

namespace tallyvane::rt {

// The pools a controller runs its blocking calls on, handed to it by whoever builds it (main.cpp,
// or a test with hand-run pools). A small value: copy it freely; the pools outlive it.
struct Pools {
  BlockingPool* network = nullptr;      // service calls and streams' connection set-up
  BlockingPool* capture = nullptr;      // screen capture, text recognition, JPEG encoding
  BlockingPool* lowPriority = nullptr;  // pruning, icons, summaries' preparation
  // A new serial executor for one ActivityStore: every call on that store goes through it.
  std::function<std::shared_ptr<BlockingPool>()> makeSerial;
};

// The application's real pools.
class ApplicationPools {
 public:
  ApplicationPools();
  ApplicationPools(const ApplicationPools&) = delete;
  ApplicationPools& operator=(const ApplicationPools&) = delete;

  Pools pools();

 private:
  ThreadPool network_;
  ThreadPool capture_;
  ThreadPool lowPriority_;
};

}  // namespace tallyvane::rt
