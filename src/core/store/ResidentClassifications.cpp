#include "store/ResidentClassifications.h"

#include "activity/Observation.h"

namespace tallyvane {
namespace {

// Equal keys for equal resident forms, and only for those.
std::string keyOf(const Classification& resident) {
  std::string key;
  const auto add = [&key](const std::string& field) {
    key += std::to_string(field.size());
    key += ':';
    key += field;
  };
  add(resident.category.choice);
  add(resident.project.choice);
  if (resident.projectSnapshot) {
    add(resident.projectSnapshot->id);
    add(resident.projectSnapshot->name);
    add(resident.projectSnapshot->context);
  }
  return key;
}

}  // namespace

SharedValue<Classification> ResidentClassifications::of(const Classification& classification) {
  Classification resident = Observation::residentForm(classification);
  const std::string key = keyOf(resident);
  const std::lock_guard lock(mutex_);
  std::shared_ptr<Classification>& shared = forms_[key];
  if (!shared) {
    shared = std::make_shared<Classification>(std::move(resident));
  }
  return SharedValue<Classification>::sharing(shared);
}

void ResidentClassifications::clear() {
  const std::lock_guard lock(mutex_);
  forms_.clear();
}

}  // namespace tallyvane
