# orvalis_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program per folder, run headless through CTest, a CTest test per test suite.
if(ORVALIS_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  # Qt's test library defines its user's source and build folders for QFINDTESTDATA, which these tests do not use
  # (their files come from the test support): without them, the test programs' files are the same in every
  # checkout, for the compiler cache.
  if(TARGET Qt6::Test)
    get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
  endif()
endif()
set(ORVALIS_TEST_TIMEOUT 3600) # seconds, of a test suite
set(ORVALIS_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/OrvalisTestSuites.cmake)

function(orvalis_add_test name)
  if(NOT ORVALIS_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE orvalis_test_main GTest::gtest GTest::gmock ${T_LIBS})
  # The tests' own code is not optimised (-O0; the code they test is built as the program is): optimising their
  # assertions cost a third of their compiling, and under the sanitizers, whose instrumentation it optimises too,
  # three times the rest.
  target_compile_options(${name} PRIVATE -O0)
  # The test main() makes Qt offscreen. The folders of the checkout and the build come from the test support
  # (TestSupport::sourcePath, stagePath, ...), the one file they are compiled into: the test programs' own files
  # hold no path of the checkout, so the compiler cache serves them to every checkout.
  target_compile_definitions(${name} PRIVATE ORVALIS_TEST_PROGRAM)
  # One CTest test per test suite, whose cases run in one start of the program: a start costs far more than most
  # cases (under the sanitizers half a second of loading and mapping before the first case), and the cases of a
  # suite share its fixture's kind of set-up anyway. The list is made when CTest runs and the program is newer than
  # it (cmake/OrvalisTestSuites.cmake). The time CTest gives a suite only ends one that hangs: far above what the
  # longest takes in a sanitizer build on a busy two-core machine (several minutes for the suites that run the
  # program many times). So is the time a test program has to list its tests.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${name}>\")
  if(NOT EXISTS \"${list_file}\" OR NOT \"${list_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -D \"TEST_EXECUTABLE=$<TARGET_FILE:${name}>\"
      -D \"CTEST_FILE=${list_file}\" -D \"WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}\"
      -D TIMEOUT=${ORVALIS_TEST_TIMEOUT} -D DISCOVERY_TIMEOUT=300 -P \"${ORVALIS_TEST_SUITES_SCRIPT}\"
      RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
      file(REMOVE \"${list_file}\")
      add_test(${name}_NOT_LISTED ${name}_NOT_LISTED)
      return()
    endif()
  endif()
  include(\"${list_file}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
