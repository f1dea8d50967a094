# Values the original application read from its bundle. Each is a cache variable so a
# packager can override it; the generated header compiles them into the core.
set(TALLYVANE_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version shown to users and sent in the User-Agent")
set(TALLYVANE_BUILD_NUMBER "1" CACHE STRING "Build number sent in the User-Agent")

configure_file(
  "${CMAKE_SOURCE_DIR}/src/core/BuildConfiguration.h.in"
  "${CMAKE_BINARY_DIR}/generated/BuildConfiguration.h"
  @ONLY)
