#pragma once

#include <chrono>
#include <cstddef>

#include "net/QelTransport.h"

namespace tallyvane {

// The transport over libcurl. Every call runs on its own throw-away handle: no cookie engine, no
// cache, no shared connection, no redirect followed (a 3xx answer is returned as it is). The
// response's `url` is the URL text that was requested. A request whose headers hold CR, LF or NUL is
// refused before anything is sent (`HttpTransportError::Kind::unsafeHeader`); callers check their
// own requests first, this is the last guard.
class LiveQelTransport : public QelTransport {
 public:
  // The longest a whole exchange may take, body or stream included. Tests shorten them.
  struct Limits {
    std::chrono::milliseconds sendResourceTimeout{35'000};
    std::chrono::milliseconds linesResourceTimeout{330'000};
    std::chrono::milliseconds receiveResourceTimeout{1'800'000};
  };

  // Every caller refuses bodies over 1,048,576 bytes; `send` keeps one byte more so that refusal
  // still happens, and stops reading there.
  static constexpr std::size_t maximumBodyBytes = 1'048'577;

  LiveQelTransport() = default;
  explicit LiveQelTransport(Limits limits) : limits_(limits) {}

  HttpResponse send(const HttpRequest& request, std::stop_token stop = {}) const override;
  HttpLines lines(const HttpRequest& request, std::stop_token stop = {}) const override;
  HttpResponse receive(const HttpRequest& request, const BodyHandler& onBody,
                       std::stop_token stop = {}) const override;

 private:
  Limits limits_;
};

}  // namespace tallyvane
