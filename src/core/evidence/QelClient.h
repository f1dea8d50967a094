#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activity/Classification.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "net/QelTransport.h"

namespace tallyvane {

// Classifies one observation by sending the whole classification request straight to an AI
// gateway, authenticated by the user's own gateway key. Never retries: a caller that wants to
// retry reads the failure's status and delay.
class QelClient {
 public:
  static constexpr std::string_view endpointPath = "/mortise/v1/cordwaine";
  // The longest wait for data of the gateway request, in seconds.
  static constexpr double requestTimeout = 30;

  // `gatewayOrigin` is "https://host[:port]"; plain "http" is accepted only for the loopback
  // interface, so the key never crosses a network in the clear. A malformed origin makes
  // `classify` fail; it does not stop the caller. `now` gives the current time.
  QelClient(std::shared_ptr<const QelTransport> transport, std::string gatewayOrigin,
            std::function<Date()> now = Date::now);

  const std::shared_ptr<const QelTransport>& transport() const { return transport_; }

  // Throws ClassificationError (missingKey for an empty key, http for any status other than 200,
  // invalidResponse for an answer that breaks its form), the JSON reader's failure for a body
  // that is not an answer, NetworkError for a malformed origin, and the transport's failures.
  Classification classify(const Observation& observation, const std::vector<WorkProject>& projects,
                          const std::string& key, std::stop_token stop = {}) const;

 private:
  std::shared_ptr<const QelTransport> transport_;
  std::string gatewayOrigin_;
  std::function<Date()> now_;
};

}  // namespace tallyvane
