#include "app/settings/SettingsModel.h"

namespace tallyvane {

SettingsModel::~SettingsModel() = default;

}  // namespace tallyvane
