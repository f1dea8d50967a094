#pragma once

#include <stdexcept>

namespace tallyvane {

// A transport's own refusal, apart from network failures: the peer did not answer in HTTP (or the
// URL names a protocol other than HTTP), or a request header cannot be sent as it is. Never shown
// to a user: each client turns it into an error of its own.
class HttpTransportError : public std::runtime_error {
 public:
  enum class Kind {
    notHttp,
    unsafeHeader,
  };

  explicit HttpTransportError(Kind kind);

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace tallyvane
