#include "net/CurlLibrary.h"

#include <dlfcn.h>

#include "foundation/NetworkError.h"

namespace tallyvane {
namespace {

template <class Function>
void find(void* library, const char* name, Function& function) {
  // POSIX guarantees that a function's address survives the trip through void*.
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    throw NetworkError(NetworkError::Code::unknown);
  }
}

CurlLibrary open() {
  // By its soname, as a link with it would name it; kept open for the life of the process.
  void* library = dlopen(TALLYVANE_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw NetworkError(NetworkError::Code::unknown);
  }
  CurlLibrary functions{};
  find(library, "curl_global_init", functions.globalInit);
  find(library, "curl_version_info", functions.versionInfo);
  find(library, "curl_easy_init", functions.easyInit);
  find(library, "curl_easy_setopt", functions.easySetopt);
  find(library, "curl_easy_cleanup", functions.easyCleanup);
  find(library, "curl_multi_init", functions.multiInit);
  find(library, "curl_multi_add_handle", functions.multiAddHandle);
  find(library, "curl_multi_remove_handle", functions.multiRemoveHandle);
  find(library, "curl_multi_perform", functions.multiPerform);
  find(library, "curl_multi_poll", functions.multiPoll);
  find(library, "curl_multi_wakeup", functions.multiWakeup);
  find(library, "curl_multi_info_read", functions.multiInfoRead);
  find(library, "curl_multi_cleanup", functions.multiCleanup);
  find(library, "curl_slist_append", functions.slistAppend);
  find(library, "curl_slist_free_all", functions.slistFreeAll);
  return functions;
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
  // A failed open throws out of the initialisation, so the next request tries again.
  static const CurlLibrary functions = open();
  return functions;
}

}  // namespace tallyvane
