# Run after a GoogleTest executable is linked (cmake -P): lists its tests and
# writes CTEST_FILE, one CTest test per test suite that runs the suite's
# tests in one process (--gtest_filter=<suite>.*), named <TEST_PREFIX>/<suite>.
# TEST_DIR is the working folder; TEST_TMP/config the settings folder the
# tests see (XDG_CONFIG_HOME), with the offscreen Qt platform. ISA_SUITES
# (separated by commas) lists the suites that also run under each lane-width
# cap. SPLIT_SUITES (<suite>:<parts>, separated by commas) lists long suites
# run as that many CTest tests side by side, <TEST_PREFIX>/<suite>/<k>: the
# suite's tests dealt out in turn, the first to part 1, the second to part
# 2 and so on, the same parts on every machine.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_DIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}${errors}")
endif()
set(env "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${TEST_TMP}/config")
foreach(var ISA_SUITES SPLIT_SUITES)
  if(DEFINED ${var})
    string(REPLACE "," ";" ${var} "${${var}}")
  else()
    set(${var} "")
  endif()
endforeach()
set(parts_of "")
foreach(split IN LISTS SPLIT_SUITES)
  if(NOT split MATCHES "^(.+):([0-9]+)$")
    message(FATAL_ERROR "SPLIT_SUITES: ${split} is not <suite>:<parts>")
  endif()
  set("parts_of_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
endforeach()

# Suite lines start in the first column and end in a dot (a typed or
# parameterised suite adds a comment); test lines are indented (a
# parameterised test adds its parameter as a comment).
set(suites "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set("tests_of_${suite}" "")
  elseif(line MATCHES "^  ([^ #]+)" AND DEFINED suite)
    list(APPEND "tests_of_${suite}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests:\n${listing}")
endif()

set(out "")
# One CTest test NAME running the tests FILTER selects; the suites named in
# ISA_SUITES run again under each lane-width cap (TAV_ISA,
# values/qisacap.h), named NAME@<cap>; a cap the machine lacks skips the
# run, which CTest then reports as skipped.
function(add_one name filter suite)
  string(APPEND out "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n")
  string(APPEND out "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${TEST_DIR}]=]"
                    " ENVIRONMENT [=[${env}]=])\n")
  list(FIND ISA_SUITES "${suite}" isa_at)
  if(NOT isa_at EQUAL -1)
    foreach(cap scalar avx2 avx512)
      set(capped "${name}@${cap}")
      string(APPEND out "add_test([=[${capped}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n")
      string(APPEND out "set_tests_properties([=[${capped}]=] PROPERTIES WORKING_DIRECTORY [=[${TEST_DIR}]=]"
                        " ENVIRONMENT [=[${env};TAV_ISA=${cap}]=] SKIP_REGULAR_EXPRESSION [=[this machine lacks them]=])\n")
    endforeach()
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

foreach(suite IN LISTS suites)
  if(NOT DEFINED "parts_of_${suite}")
    add_one("${TEST_PREFIX}/${suite}" "${suite}.*" "${suite}")
    continue()
  endif()
  set(parts ${parts_of_${suite}})
  set(tests ${tests_of_${suite}})
  list(LENGTH tests count)
  if(parts LESS 2 OR parts GREATER count)
    message(FATAL_ERROR "SPLIT_SUITES: ${suite} has ${count} tests, too few for ${parts} parts")
  endif()
  foreach(k RANGE 1 ${parts})
    set(filter "")
    set(i 0)
    foreach(test IN LISTS tests)
      math(EXPR part "${i} % ${parts} + 1")
      if(part EQUAL k)
        list(APPEND filter "${test}")
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
    list(JOIN filter ":" filter)
    add_one("${TEST_PREFIX}/${suite}/${k}" "${filter}" "${suite}")
  endforeach()
  set("parts_of_${suite}")
endforeach()
foreach(split IN LISTS SPLIT_SUITES)
  string(REGEX REPLACE ":[0-9]+$" "" suite "${split}")
  if(DEFINED "parts_of_${suite}")
    message(FATAL_ERROR "SPLIT_SUITES: ${TEST_EXECUTABLE} has no suite ${suite}")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${out}")
