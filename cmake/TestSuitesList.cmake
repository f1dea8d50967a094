# Run by ctest through tallyvane_discover_tests: lists a test program's suites and writes one
# ctest entry per suite to TALLYVANE_SUITES_OUTPUT.
execute_process(
  COMMAND "${TALLYVANE_SUITES_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${TALLYVANE_SUITES_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TALLYVANE_SUITES_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# A suite whose cases all skipped (GoogleTest's summary ends with the skipped list and nothing
# passed or failed) is reported as skipped; any failure or pass after it keeps the exit status.
set(skipped [=[\[  PASSED  \] 0 tests\.
\[  SKIPPED \] [0-9]+ tests?, listed below:
(\[  SKIPPED \] [^
]*
)*$]=])

# Suites are the lines that do not start with a space: "Suite." or "Prefix/Suite/0.  # TypeParam...".
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ " OR line MATCHES "gtest_main\\.cc" OR NOT line MATCHES "\\.")
    continue()
  endif()
  string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
  set(name "${TALLYVANE_SUITES_NAME}:${suite}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TALLYVANE_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TALLYVANE_SUITES_DIR}]==]"
    " TIMEOUT ${TALLYVANE_SUITES_TIMEOUT} ENVIRONMENT [==[${TALLYVANE_SUITES_ENVIRONMENT}]==]"
    " SKIP_REGULAR_EXPRESSION [==[${skipped}]==])\n")
endforeach()
file(WRITE "${TALLYVANE_SUITES_OUTPUT}" "${script}")
