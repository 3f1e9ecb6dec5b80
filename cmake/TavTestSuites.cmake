# Run after a GoogleTest executable is linked (cmake -P): lists its tests and
# writes CTEST_FILE, one CTest test per test suite that runs the suite's
# tests in one process (--gtest_filter=<suite>.*), named <TEST_PREFIX>/<suite>.
# TEST_DIR is the working folder; TEST_TMP/config the settings folder the
# tests see (XDG_CONFIG_HOME), with the offscreen Qt platform. ISA_SUITES
# (separated by commas) lists the suites that also run under each lane-width
# cap.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_DIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}${errors}")
endif()
set(env "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${TEST_TMP}/config")
if(DEFINED ISA_SUITES)
  string(REPLACE "," ";" ISA_SUITES "${ISA_SUITES}")
else()
  set(ISA_SUITES "")
endif()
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
    # The suites named in ISA_SUITES run again under each lane-width cap
    # (TAV_ISA, values/qisacap.h), named <TEST_PREFIX>/<suite>@<cap>; a cap
    # the machine lacks skips the run, which CTest then reports as skipped.
    list(FIND ISA_SUITES "${suite}" isa_at)
    if(NOT isa_at EQUAL -1)
      foreach(cap scalar avx2 avx512)
        set(capped "${test}@${cap}")
        string(APPEND out "add_test([=[${capped}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n")
        string(APPEND out "set_tests_properties([=[${capped}]=] PROPERTIES WORKING_DIRECTORY [=[${TEST_DIR}]=]"
                          " ENVIRONMENT [=[${env};TAV_ISA=${cap}]=] SKIP_REGULAR_EXPRESSION [=[this machine lacks them]=])\n")
      endforeach()
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${out}")
