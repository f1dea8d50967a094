# ctest entries for a GoogleTest program: one per test suite (TALLYVANE_TESTS_BY_SUITE, the
# default), or one per test case through gtest_discover_tests. Starting a sanitizer-built Qt test
# program costs about a second of CPU, which one process per case paid some 800 times a run; a
# suite's cases share a process, the suites of a program still run in parallel, and a failure's
# output names the failing case. Both list the program's tests when ctest starts, so a rebuilt
# program needs no new configure.
include(GoogleTest)
option(TALLYVANE_TESTS_BY_SUITE "One ctest entry per GoogleTest suite instead of one per case" ON)
set(TALLYVANE_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake")

# tallyvane_discover_tests(<target> [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
function(tallyvane_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "ENVIRONMENT")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(NOT TALLYVANE_TESTS_BY_SUITE)
    string(REPLACE ";" "\\;" environment "${arg_ENVIRONMENT}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${environment}")
    return()
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${base}.cmake]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(TALLYVANE_SUITES_NAME [==[${target}]==])\n"
    "    set(TALLYVANE_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(TALLYVANE_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(TALLYVANE_SUITES_TIMEOUT [==[${arg_TIMEOUT}]==])\n"
    "    set(TALLYVANE_SUITES_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\n"
    "    set(TALLYVANE_SUITES_OUTPUT [==[${base}.cmake]==])\n"
    "    include([==[${TALLYVANE_SUITES_SCRIPT}]==])\n"
    "  endif()\n"
    "  include([==[${base}.cmake]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
