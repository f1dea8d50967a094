#include "net/HttpTransportError.h"

namespace tallyvane {

namespace {

const char* describe(HttpTransportError::Kind kind) {
  switch (kind) {
    case HttpTransportError::Kind::notHttp:
      return "The answer is not HTTP.";
    case HttpTransportError::Kind::unsafeHeader:
      return "A request header holds a line break or NUL byte.";
  }
  return "The transport refused the exchange.";
}

}  // namespace

HttpTransportError::HttpTransportError(Kind kind) : std::runtime_error(describe(kind)), kind_(kind) {}

}  // namespace tallyvane
