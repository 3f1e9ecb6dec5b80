# Helpers shared by every layer's folder.

# tav_library(<name> [DEPS <targets>...] [FLAT])
# One static library from every .cpp below the calling folder; with FLAT only
# from those in the folder itself (its subfolders hold targets of their own).
function(tav_library name)
  cmake_parse_arguments(A "FLAT" "" "DEPS" ${ARGN})
  if(A_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    tav_unity(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# tav_tests(<name> DEPS <targets>... [PCH <headers>...] [ISA_SUITES <suites>...]
#           [SPLIT_SUITES <suite>:<parts>...])
# One GoogleTest executable <name>_tests from every .cpp in the calling folder.
# PCH names further headers most of its files include (Qt's, say) for the
# precompiled header. ISA_SUITES run again under each lane-width cap;
# SPLIT_SUITES run as several CTest tests that can run side by side, each
# with its share of the suite's tests (cmake/TavTestSuites.cmake).
# Tests find their fixtures through TAV_TEST_DATA (the folder's data/ directory)
# and may write into TAV_TEST_TMP (a scratch folder in the build tree).
function(tav_tests name)
  cmake_parse_arguments(A "" "" "DEPS;PCH;ISA_SUITES;SPLIT_SUITES" ${ARGN})
  find_package(GTest REQUIRED)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test files listed together in the folder's unity.cmake compile as one
  # translation unit: the test framework's headers, most of what a test file
  # costs, are then read once per group. A file in no group (any new one)
  # compiles on its own.
  tav_unity(${name}_tests ${CMAKE_CURRENT_SOURCE_DIR})
  # The test framework's headers are most of what a test file costs to
  # compile: clang parses them once per executable. gcc's precompiled
  # headers are large enough that loading one costs more than parsing, so
  # there each test file reads the same headers first, unprecompiled: a
  # test file that leans on them builds with both compilers alike. (Test
  # files include what they use all the same.)
  set(prelude gtest/gtest.h algorithm cmath cstdint cstring memory string vector)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(TRANSFORM prelude PREPEND "<")
    list(TRANSFORM prelude APPEND ">")
    target_precompile_headers(${name}_tests PRIVATE ${prelude} ${A_PCH})
  else()
    foreach(header IN LISTS prelude)
      target_compile_options(${name}_tests PRIVATE "SHELL:-include ${header}")
    endforeach()
  endif()
  # The code under test keeps the build's optimisation; the test bodies,
  # mostly assertion macros, gain nothing from it but compile time.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    # (gcc 12 misreads inlined std::string copies at -O1 as overflows.)
    target_compile_options(${name}_tests PRIVATE -O1 -Wno-array-bounds -Wno-stringop-overflow)
  elseif(TAV_SANITIZE)
    # The sanitizers check the test bodies just as well unoptimised, where
    # their code costs next to nothing to generate (the instrumented
    # assertion macros are most of the sanitizer build's compile time).
    target_compile_options(${name}_tests PRIVATE -O0)
  endif()
  # A test program starts once per CTest test, some six hundred times a
  # run. Linked as a position-independent executable it first applies its
  # relative relocations, over half a million in the large window-code
  # test programs, touching and copying most of their pages before main;
  # linked at a fixed address it has next to none to apply, and a run of no
  # test takes about two thirds of the wall time, a tenth less CPU time
  # (sanitizer build, 0.54 s against 0.83 s). The code under test is
  # the same either way; the objects that use Qt stay compiled as position
  # independent, as Qt requires.
  target_link_options(${name}_tests PRIVATE -no-pie)
  set(tmp ${CMAKE_CURRENT_BINARY_DIR}/tmp)
  file(MAKE_DIRECTORY ${tmp})
  target_compile_definitions(${name}_tests PRIVATE
    TAV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TAV_TEST_TMP="${tmp}")
  # One CTest test per test suite, named <name>/<suite>, its tests run in
  # one process: starting a test process (a sanitized one above all) costs
  # more than most single tests do. The suites are listed from the linked
  # executable after each build (cmake/TavTestSuites.cmake).
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  # Suites that run again under each lane-width cap (TAV_ISA).
  string(REPLACE ";" "," isa "${A_ISA_SUITES}")
  # Long suites run in several parts.
  string(REPLACE ";" "," split "${A_SPLIT_SUITES}")
  add_custom_command(TARGET ${name}_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}_tests> -D TEST_PREFIX=${name}
            -D TEST_DIR=${CMAKE_CURRENT_BINARY_DIR} -D TEST_TMP=${tmp} -D CTEST_FILE=${suites}
            "-DISA_SUITES=${isa}" "-DSPLIT_SUITES=${split}"
            -P ${PROJECT_SOURCE_DIR}/cmake/TavTestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [=[${suites}]=])\n"
    "  include([=[${suites}]=])\n"
    "else()\n"
    "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# tav_unity(<target> <folder>)
# The sources of <target> listed together in <folder>/unity.cmake compile as
# one translation unit per group: the headers they share, most of what a
# file of window code or a test file costs to compile, are then read once
# per group. A source in no group (any new file) compiles on its own, so a
# new file never breaks the build by joining a group unasked.
# Cold, the document pane's test files cost 131 s of CPU one by one and 56 s
# in three groups (gcc Release; 87 s and 40 s with clang and the
# sanitizers); the graph window library 62 s and 30 s (85 s and 58 s).
function(tav_unity target folder)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(EXISTS ${folder}/unity.cmake)
    include(${folder}/unity.cmake)
  endif()
endfunction()

# tav_unity_group(<group> <files>...)
# In a folder's unity.cmake: the source files (of that folder) that compile
# together as one translation unit. Their file-scope names, those of their
# anonymous namespaces and static ones included, must differ from one
# another's and from the names of the headers the others include.
function(tav_unity_group group)
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
  set_source_files_properties(${files} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                              PROPERTIES UNITY_GROUP ${group})
endfunction()

# tav_fuzz(<name> SOURCE <files>... DEPS <targets>... [RUNS n]
#          [CORPUS <folder>])
# A libFuzzer target, built only with clang and the sanitizers, and run by
# CTest (label "fuzz"). The SOURCE files are compiled with coverage
# feedback (the harness, and code the fuzzer should be guided through).
#
# Every run is the same run: it starts from the committed corpus
# tests/fuzz/seeds/<CORPUS> (default: the name without "_fuzz") and nothing
# else, mutates with one fixed seed and stops after RUNS inputs, so a fault
# it finds is found again by every run of the same code on every machine
# and a run never fails by chance (no run is cut by time, which would make
# a slow machine run fewer inputs). What the run adds goes to a scratch
# folder emptied first; a failing input is left in <name>-failures/ in the
# build folder, to be added to the committed corpus, where every input that
# ever failed stays. RUNS are chosen so that the whole stage
# (ctest -L fuzz) takes under five minutes on two cores.
function(tav_fuzz name)
  cmake_parse_arguments(A "" "RUNS;CORPUS" "SOURCE;DEPS" ${ARGN})
  if(NOT TAV_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 2000)
  endif()
  if(NOT A_CORPUS)
    string(REGEX REPLACE "_fuzz$" "" A_CORPUS ${name})
  endif()
  add_executable(${name} ${A_SOURCE})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}>
                   -DCORPUS=${PROJECT_SOURCE_DIR}/tests/fuzz/seeds/${A_CORPUS}
                   -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${name}-scratch
                   -DFAILURES=${CMAKE_CURRENT_BINARY_DIR}/${name}-failures
                   -DRUNS=${A_RUNS}
                   -P ${PROJECT_SOURCE_DIR}/cmake/TavRunFuzz.cmake
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
