#include "foundation/NetworkError.h"

namespace tallyvane {

NetworkError::NetworkError(Code code) : UserFacingError(sentence(code)), code_(code) {}

const char* NetworkError::sentence(Code code) {
  switch (code) {
    case Code::timedOut:
      return "The request timed out.";
    case Code::notConnectedToInternet:
      return "The Internet connection appears to be offline.";
    case Code::networkConnectionLost:
      return "The network connection was lost.";
    case Code::cannotConnectToHost:
      return "Could not connect to the server.";
    case Code::cannotFindHost:
      return "A server with the specified hostname could not be found.";
    case Code::dnsLookupFailed:
      return "The server's name could not be looked up.";
    case Code::dataNotAllowed:
      return "Data transfer is not allowed on this connection.";
    case Code::internationalRoamingOff:
      return "International roaming is off.";
    case Code::callIsActive:
      return "A call is active.";
    case Code::resourceUnavailable:
      return "The resource is unavailable.";
    case Code::badURL:
      return "The address is not valid.";
    case Code::unsupportedURL:
      return "The address is not supported.";
    case Code::secureConnectionFailed:
      return "A secure connection to the server could not be made.";
    case Code::badServerResponse:
      return "The server answered with something that is not a valid response.";
    case Code::cannotDecodeContent:
      return "The server's answer could not be decoded.";
    case Code::unknown:
      break;
  }
  return "The network request failed.";
}

}  // namespace tallyvane
