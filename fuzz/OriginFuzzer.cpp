// URLs from outside: the origin a user types and the sign-in callback the browser hands back.
#include "FuzzInput.h"
#include "activity/TallyvaneAPIError.h"
#include "service/MacSignInError.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneClient.h"
#include "service/UrlComponents.h"

using namespace tallyvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text(data, size);
  if (const auto parts = UrlComponents::split(input)) {
    if (const auto port = parts->portNumber()) {
      fuzz::require(*port >= 0 && *port <= 65536);
    }
  }
  try {
    const std::string origin = TallyvaneClient::normalizedBaseURL(input);
    // The normal form is a fixed point.
    fuzz::require(TallyvaneClient::normalizedBaseURL(origin) == origin);
  } catch (const TallyvaneAPIError& error) {
    fuzz::require(error.kind() == TallyvaneAPIError::Kind::invalidOrigin);
  }
  const MacSignInRequest request{std::string(43, 'v'), "0123456789abcdefghijklmnopqrstuvwxyzABCDEFG",
                                 "tallyvane"};
  try {
    const std::string code = request.code(input);
    fuzz::require(MacSignInRequest::isCode(code));
  } catch (const MacSignInError&) {
  }
  return 0;
}
