#pragma once

#include "foundation/UserFacingError.h"

namespace tallyvane {

// A failure of the network transport itself (no HTTP answer): what the HTTP client reports
// for time-outs, unreachable hosts and the like. Its code survives every layer unchanged so the
// retry rules can test it. `userText()` is an English sentence for the rare view that shows it.
class NetworkError : public UserFacingError {
 public:
  enum class Code {
    timedOut,
    notConnectedToInternet,
    networkConnectionLost,
    cannotConnectToHost,
    cannotFindHost,
    dnsLookupFailed,
    dataNotAllowed,
    internationalRoamingOff,
    callIsActive,
    resourceUnavailable,
    badURL,
    unsupportedURL,
    secureConnectionFailed,
    badServerResponse,
    cannotDecodeContent,
    unknown,
  };

  explicit NetworkError(Code code);

  Code code() const { return code_; }

  static const char* sentence(Code code);

 private:
  Code code_;
};

}  // namespace tallyvane
