#pragma once

#include <functional>
#include <stop_token>
#include <string_view>

#include "net/HttpRequest.h"
#include "net/HttpResponse.h"
#include "net/LineStream.h"

namespace tallyvane {

// A response head and its body as a stream of lines.
struct HttpLines {
  HttpResponse response;
  LineStream lines;
};

// The one seam through which the system speaks HTTP. Implementations send the request unchanged,
// never look at the status, never retry, and may be called from any thread at once.
class QelTransport {
 public:
  virtual ~QelTransport() = default;

  // The whole answer for any status. Throws `HttpTransportError` when the answer is not
  // HTTP or the request cannot be sent as it is, `NetworkError` when the exchange fails, `Cancelled` when
  // `stop` is requested.
  virtual HttpResponse send(const HttpRequest& request, std::stop_token stop = {}) const = 0;

  // Returns once the status and headers have arrived (the response's body stays empty); the body
  // follows as lines. Fails like `send` until it returns; later failures end the stream.
  // The default sends the request and splits the whole body.
  virtual HttpLines lines(const HttpRequest& request, std::stop_token stop = {}) const;

  // Receives a body of any size: its bytes go to `onBody` as they arrive, and the response (whose
  // body stays empty) comes back at the end. `onBody` returns false to stop reading, which is no
  // failure. Fails like `send`. The default sends the request and hands over the whole body.
  using BodyHandler = std::function<bool(std::string_view)>;
  virtual HttpResponse receive(const HttpRequest& request, const BodyHandler& onBody,
                               std::stop_token stop = {}) const;
};

}  // namespace tallyvane
