#include "app/onboarding/OnboardingModel.h"

namespace tallyvane {

OnboardingModel::~OnboardingModel() = default;

}  // namespace tallyvane
