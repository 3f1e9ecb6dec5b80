# Run after a GoogleTest executable is linked (cmake -P): lists its tests and
# writes CTEST_FILE, one CTest test per test suite that runs the suite's
# tests in one process (--gtest_filter=<suite>.*), named <TEST_PREFIX>/<suite>.
# TEST_DIR is the working folder; TEST_TMP/config the settings folder the
# tests see (XDG_CONFIG_HOME), with the offscreen Qt platform.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_DIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}${errors}")
endif()
set(env "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${TEST_TMP}/config")
set(out "")
set(count 0)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot (a typed or
  # parameterised suite adds a comment); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(test "${TEST_PREFIX}/${suite}")
    string(APPEND out "add_test([=[${test}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n")
    string(APPEND out "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${TEST_DIR}]=]"
                      " ENVIRONMENT [=[${env}]=])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${out}")
