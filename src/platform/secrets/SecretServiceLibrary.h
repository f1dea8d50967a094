#pragma once

#include <libsecret/secret.h>

namespace tallyvane {

// libsecret's password calls, found in its shared library the first time the keyring is used. The
// application is not linked with libsecret: loading it with GIO and the rest of its dependencies
// costs every start milliseconds before the tray item can go out, while the keyring is first read
// on a pool thread after it.
struct SecretServiceLibrary {
  // The library, opened once per process and kept open; throws the keychain's storage error when
  // it or one of its functions is missing.
  static const SecretServiceLibrary& get();

  decltype(&secret_password_lookup_sync) lookup;
  decltype(&secret_password_store_sync) store;
  decltype(&secret_password_clear_sync) clear;
  decltype(&secret_password_search_sync) search;
  decltype(&secret_password_free) freePassword;
  decltype(&g_error_free) freeError;
  decltype(&g_list_free_full) freeList;
  decltype(&g_object_unref) unref;
};

}  // namespace tallyvane
