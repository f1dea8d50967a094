#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "activity/Classification.h"
#include "foundation/SharedValue.h"

namespace tallyvane {

// The resident forms (`Observation::residentForm`) of the classifications a store holds in memory,
// one per distinct form: a week of answers has a few dozen, not one per observation. Any thread
// may ask, so the threads that decode a load share one pool.
class ResidentClassifications {
 public:
  // The resident form of `classification`, shared with every earlier equal one.
  SharedValue<Classification> of(const Classification& classification);
  void clear();

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Classification>> forms_;
};

}  // namespace tallyvane
