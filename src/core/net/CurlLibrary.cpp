#include "net/CurlLibrary.h"

#include "foundation/NetworkError.h"
#include "foundation/SharedLibrary.h"

namespace tallyvane {
namespace {

CurlLibrary open() {
  const SharedLibrary library(TALLYVANE_CURL_LIBRARY,
                              std::make_exception_ptr(NetworkError(NetworkError::Code::unknown)));
  CurlLibrary functions{};
  library.find("curl_global_init", functions.globalInit);
  library.find("curl_version_info", functions.versionInfo);
  library.find("curl_easy_init", functions.easyInit);
  library.find("curl_easy_setopt", functions.easySetopt);
  library.find("curl_easy_cleanup", functions.easyCleanup);
  library.find("curl_multi_init", functions.multiInit);
  library.find("curl_multi_add_handle", functions.multiAddHandle);
  library.find("curl_multi_remove_handle", functions.multiRemoveHandle);
  library.find("curl_multi_perform", functions.multiPerform);
  library.find("curl_multi_poll", functions.multiPoll);
  library.find("curl_multi_wakeup", functions.multiWakeup);
  library.find("curl_multi_info_read", functions.multiInfoRead);
  library.find("curl_multi_cleanup", functions.multiCleanup);
  library.find("curl_slist_append", functions.slistAppend);
  library.find("curl_slist_free_all", functions.slistFreeAll);
  return functions;
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
  // A failed open throws out of the initialisation, so the next request tries again.
  static const CurlLibrary functions = open();
  return functions;
}

}  // namespace tallyvane
