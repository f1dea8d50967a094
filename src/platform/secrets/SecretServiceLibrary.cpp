#include "platform/secrets/SecretServiceLibrary.h"

#include <dlfcn.h>

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {
namespace {

template <class Function>
void find(void* library, const char* name, Function& function) {
  // POSIX guarantees that a function's address survives the trip through void*.
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    throw TallyvaneAPIError::credentialStorage();
  }
}

SecretServiceLibrary open() {
  // By its soname, as a link with it would name it; kept open for the life of the process.
  void* library = dlopen(TALLYVANE_SECRET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw TallyvaneAPIError::credentialStorage();
  }
  SecretServiceLibrary functions{};
  find(library, "secret_password_lookup_sync", functions.lookup);
  find(library, "secret_password_store_sync", functions.store);
  find(library, "secret_password_clear_sync", functions.clear);
  find(library, "secret_password_free", functions.freePassword);
  // GLib's, found through libsecret's own dependencies.
  find(library, "g_error_free", functions.freeError);
  return functions;
}

}  // namespace

const SecretServiceLibrary& SecretServiceLibrary::get() {
  // A failed open throws out of the initialisation, so the next use tries again.
  static const SecretServiceLibrary functions = open();
  return functions;
}

}  // namespace tallyvane
