#pragma once

#include <curl/curl.h>

namespace tallyvane {

// libcurl's calls, found in its shared library the first time a request is sent. The program is
// not linked with libcurl: loading it with its TLS, Kerberos, LDAP and SSH libraries costs every
// start milliseconds before `main`, while the first request goes out on a pool thread after the
// tray item.
struct CurlLibrary {
  // The library, opened once per process and kept open; throws NetworkError (unknown) when it or
  // one of its functions is missing.
  static const CurlLibrary& get();

  decltype(&curl_global_init) globalInit;
  decltype(&curl_version_info) versionInfo;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_multi_wakeup) multiWakeup;
  decltype(&curl_multi_info_read) multiInfoRead;
  decltype(&curl_multi_cleanup) multiCleanup;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
};

}  // namespace tallyvane
