#pragma once

#include "foundation/UserFacingError.h"

namespace tallyvane {

// Why a check for updates or the download of an update failed; each case is one sentence for the
// update window.
class UpdateError : public UserFacingError {
 public:
  enum class Kind {
    feedUnavailable,    // the feed could not be read: no connection, a failed exchange, not 200
    feedInvalid,        // the feed is too large, not XML, or holds a document type declaration
    insecurePackage,    // the package's address is not HTTPS (plain HTTP only between loopback ends)
    downloadFailed,     // the package could not be fetched
    wrongSize,          // the package is larger than announced, larger than allowed, or cut short
    badSignature,       // the signature is missing, malformed or does not match
    notAPackage,        // the signed file is no Debian package whose version and architecture read
    wrongVersion,       // the signed package is another version than the one offered
    wrongArchitecture,  // the signed package is for another architecture than the one offered
    notSaved,           // the cache folder could not be written
  };

  explicit UpdateError(Kind kind);
  Kind kind() const { return kind_; }
  static const char* sentence(Kind kind);

 private:
  Kind kind_;
};

}  // namespace tallyvane
