# Values the original application read from its bundle. Each is a cache variable so a
# packager can override it; the generated header compiles them into the core.
set(TALLYVANE_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version shown to users and sent in the User-Agent")
set(TALLYVANE_BUILD_NUMBER "1" CACHE STRING
  "Build number sent in the User-Agent and compared with the update feed's builds")
# A release package offers every feed item whose build is above its own: with the default number it
# would offer its own release and older ones. Its number is therefore given, and it starts with the
# version's three numbers (a count may follow: 0.2.0.3), so it rises with the version.
option(TALLYVANE_RELEASE_PACKAGE "Configure the release package: TALLYVANE_BUILD_NUMBER must rise with the version" OFF)
if(TALLYVANE_RELEASE_PACKAGE)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" version_numbers "${TALLYVANE_SHORT_VERSION}")
  string(FIND "${TALLYVANE_BUILD_NUMBER}." "${version_numbers}." build_prefix)
  if(NOT version_numbers OR NOT TALLYVANE_BUILD_NUMBER MATCHES "^[0-9]+(\\.[0-9]+)*$" OR NOT build_prefix EQUAL 0)
    message(FATAL_ERROR "The release package needs -DTALLYVANE_BUILD_NUMBER=<version>[.<count>] for version "
      "${TALLYVANE_SHORT_VERSION} (e.g. ${version_numbers}.1), not \"${TALLYVANE_BUILD_NUMBER}\": installed "
      "copies offer every update whose build is above it.")
  endif()
endif()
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

# Software updates. The product's web host carries the production feed (path fixed below) and the
# screenshots the package's AppStream metadata names. Updating is enabled only with a feed that is the
# production feed or on loopback and a 32-byte Ed25519 public key in standard base64: both are
# compiled in, never read at run time.
set(TALLYVANE_WEB_HOST "tallyvane.app" CACHE STRING "Host name of the product's web site")
set(TALLYVANE_PRODUCTION_UPDATE_FEED "https://${TALLYVANE_WEB_HOST}/download/mac/appcast.xml")
set(TALLYVANE_UPDATE_FEED "${TALLYVANE_PRODUCTION_UPDATE_FEED}" CACHE STRING
  "Update feed: the production feed, or an http(s) feed on loopback for development")
set(TALLYVANE_UPDATE_PUBLIC_KEY "" CACHE STRING
  "Ed25519 public key that signs update packages, 32 bytes in standard base64; empty disables updating")
option(TALLYVANE_UPDATE_DEVELOPMENT_KEY
  "Make a development signing key in the build folder and use its public key (loopback feeds only)" OFF)
if(TALLYVANE_UPDATE_DEVELOPMENT_KEY)
  if(NOT TALLYVANE_UPDATE_FEED MATCHES "^https?://(localhost|127\\.0\\.0\\.1|\\[::1\\])(:[0-9]+)?/")
    message(FATAL_ERROR "TALLYVANE_UPDATE_DEVELOPMENT_KEY needs a loopback TALLYVANE_UPDATE_FEED")
  endif()
  find_program(TALLYVANE_OPENSSL_PROGRAM openssl REQUIRED)
  set(TALLYVANE_UPDATE_DEVELOPMENT_KEY_FILE "${CMAKE_BINARY_DIR}/update-signing/development-key.pem")
  if(NOT EXISTS "${TALLYVANE_UPDATE_DEVELOPMENT_KEY_FILE}")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/update-signing")
    file(CHMOD "${CMAKE_BINARY_DIR}/update-signing" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND "${TALLYVANE_OPENSSL_PROGRAM}" genpkey -algorithm ed25519
      -out "${TALLYVANE_UPDATE_DEVELOPMENT_KEY_FILE}" RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "openssl could not make the development signing key")
    endif()
  endif()
  # The raw key is the last 32 bytes of the DER public key.
  execute_process(
    COMMAND "${TALLYVANE_OPENSSL_PROGRAM}" pkey -in "${TALLYVANE_UPDATE_DEVELOPMENT_KEY_FILE}" -pubout -outform DER
    COMMAND tail -c 32
    COMMAND "${TALLYVANE_OPENSSL_PROGRAM}" base64 -A
    OUTPUT_VARIABLE TALLYVANE_UPDATE_DEVELOPMENT_PUBLIC_KEY OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE read)
  if(NOT read EQUAL 0 OR NOT TALLYVANE_UPDATE_DEVELOPMENT_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "openssl could not read the development signing key")
  endif()
  set(TALLYVANE_UPDATE_COMPILED_KEY "${TALLYVANE_UPDATE_DEVELOPMENT_PUBLIC_KEY}")
else()
  set(TALLYVANE_UPDATE_COMPILED_KEY "${TALLYVANE_UPDATE_PUBLIC_KEY}")
endif()
foreach(setting TALLYVANE_WEB_HOST TALLYVANE_UPDATE_FEED TALLYVANE_UPDATE_COMPILED_KEY)
  string(FIND "${${setting}}" "\"" quote)
  string(FIND "${${setting}}" "\\" backslash)
  string(FIND "${${setting}}" "\n" newline)
  if(NOT quote EQUAL -1 OR NOT backslash EQUAL -1 OR NOT newline EQUAL -1)
    message(FATAL_ERROR "${setting} must not hold quotes, backslashes or line breaks")
  endif()
endforeach()
# Update items name the system and the Debian architecture they are for.
if(NOT TALLYVANE_PACKAGE_ARCHITECTURE)
  find_program(TALLYVANE_DPKG_PROGRAM dpkg)
  if(TALLYVANE_DPKG_PROGRAM)
    execute_process(COMMAND "${TALLYVANE_DPKG_PROGRAM}" --print-architecture
      OUTPUT_VARIABLE detected OUTPUT_STRIP_TRAILING_WHITESPACE)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(detected amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(detected arm64)
  else()
    set(detected "${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(TALLYVANE_PACKAGE_ARCHITECTURE "${detected}" CACHE STRING "Debian architecture of this build")
endif()

configure_file(
  "${CMAKE_SOURCE_DIR}/src/core/BuildConfiguration.h.in"
  "${CMAKE_BINARY_DIR}/generated/BuildConfiguration.h"
  @ONLY)
