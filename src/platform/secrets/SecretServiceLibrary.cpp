#include "platform/secrets/SecretServiceLibrary.h"

#include "activity/TallyvaneAPIError.h"
#include "foundation/SharedLibrary.h"

namespace tallyvane {
namespace {

SecretServiceLibrary open() {
  const SharedLibrary library(TALLYVANE_SECRET_LIBRARY,
                              std::make_exception_ptr(TallyvaneAPIError::credentialStorage()));
  SecretServiceLibrary functions{};
  library.find("secret_password_lookup_sync", functions.lookup);
  library.find("secret_password_store_sync", functions.store);
  library.find("secret_password_clear_sync", functions.clear);
  library.find("secret_password_search_sync", functions.search);
  library.find("secret_password_free", functions.freePassword);
  // GLib's, found through libsecret's own dependencies.
  library.find("g_error_free", functions.freeError);
  library.find("g_list_free_full", functions.freeList);
  library.find("g_object_unref", functions.unref);
  return functions;
}

}  // namespace

const SecretServiceLibrary& SecretServiceLibrary::get() {
  // A failed open throws out of the initialisation, so the next use tries again.
  static const SecretServiceLibrary functions = open();
  return functions;
}

}  // namespace tallyvane
