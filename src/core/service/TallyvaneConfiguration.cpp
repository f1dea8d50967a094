#include "service/TallyvaneConfiguration.h"

#include "activity/TallyvaneAPIError.h"
#include "service/TallyvaneClient.h"

namespace tallyvane::TallyvaneConfiguration {

std::string serverURL(const std::vector<std::string>& arguments,
                      const std::optional<std::string>& configuredValue) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--server") {
      positions.push_back(i);
    }
  }
  if (positions.size() > 1) {
    throw TallyvaneAPIError::invalidOrigin();
  }
  if (positions.size() == 1) {
    const std::size_t value = positions.front() + 1;
    if (value >= arguments.size()) {
      throw TallyvaneAPIError::invalidOrigin();
    }
    return TallyvaneClient::normalizedBaseURL(arguments[value]);
  }
  if (!configuredValue) {
    return TallyvaneClient::productionURL();
  }
  return TallyvaneClient::normalizedBaseURL(*configuredValue);
}

}  // namespace tallyvane::TallyvaneConfiguration
