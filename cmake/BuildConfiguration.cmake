# Values the original application read from its bundle. Each is a cache variable so a
# packager can override it; the generated header compiles them into the core.
set(TALLYVANE_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version shown to users and sent in the User-Agent")
set(TALLYVANE_BUILD_NUMBER "1" CACHE STRING "Build number sent in the User-Agent")
# The production origin is the only non-loopback origin the client accepts.
set(TALLYVANE_PRODUCTION_ORIGIN "https://tallyvane.app" CACHE STRING "Production origin of the Tallyvane service")
set(TALLYVANE_SERVER_URL "${TALLYVANE_PRODUCTION_ORIGIN}" CACHE STRING
  "Service origin the application starts with unless --server names another")
set(TALLYVANE_BUNDLE_IDENTIFIER "app.tallyvane.activity" CACHE STRING
  "Application identity; app.tallyvane.activity.dev selects the development callback scheme and keychain items")
# Prefix of the API tokens the service issues. Screen text holding one of these tokens is redacted
# before it is stored or sent. Set it to the prefix the deployed service uses.
set(TALLYVANE_API_TOKEN_PREFIX "tallyvane_" CACHE STRING "Prefix of the service's own API tokens")
if(TALLYVANE_API_TOKEN_PREFIX STREQUAL "")
  message(FATAL_ERROR "TALLYVANE_API_TOKEN_PREFIX must not be empty")
endif()

configure_file(
  "${CMAKE_SOURCE_DIR}/src/core/BuildConfiguration.h.in"
  "${CMAKE_BINARY_DIR}/generated/BuildConfiguration.h"
  @ONLY)
