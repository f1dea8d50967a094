#include "updates/UpdateError.h"

namespace tallyvane {

UpdateError::UpdateError(Kind kind) : UserFacingError(sentence(kind)), kind_(kind) {}

const char* UpdateError::sentence(Kind kind) {
  switch (kind) {
    case Kind::feedUnavailable:
      return "Tallyvane couldn\u2019t check for updates. Check your internet connection and try again.";
    case Kind::feedInvalid:
      return "The update information Tallyvane received isn\u2019t valid.";
    case Kind::insecurePackage:
      return "The update wasn\u2019t downloaded because its address isn\u2019t secure.";
    case Kind::downloadFailed:
      return "The update couldn\u2019t be downloaded. Check your internet connection and try again.";
    case Kind::wrongSize:
      return "The downloaded update isn\u2019t the size the update information gave, so it was deleted.";
    case Kind::badSignature:
      return "The downloaded update isn\u2019t signed by Tallyvane, so it was deleted.";
    case Kind::notAPackage:
      return "The downloaded update isn\u2019t a package Tallyvane can check, so it was deleted.";
    case Kind::wrongVersion:
      return "The downloaded update isn\u2019t the version that was offered, so it was deleted.";
    case Kind::wrongArchitecture:
      return "The downloaded update isn\u2019t built for this computer\u2019s architecture, so it was "
             "deleted.";
    case Kind::notSaved:
      return "The update couldn\u2019t be saved in Tallyvane\u2019s cache folder.";
  }
  return "The update failed.";
}

}  // namespace tallyvane
