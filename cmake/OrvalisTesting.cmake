# orvalis_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program per folder, run headless through CTest.
if(ORVALIS_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Qt's test library defines its user's source and build folders for QFINDTESTDATA, which these tests do not use
  # (their files come from the test support): without them, the test programs' files are the same in every
  # checkout, for the compiler cache.
  if(TARGET Qt6::Test)
    get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
  endif()
endif()
set(ORVALIS_TEST_TIMEOUT 1800) # seconds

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
  # The time CTest gives a test only ends one that hangs: far above what the longest takes in a sanitizer build
  # on a busy machine (several minutes for the tests that run the program many times). So is the time a test
  # program has to list its tests (CMake's default, 5 s, is too short for a sanitizer build on a busy machine).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    PROPERTIES TIMEOUT ${ORVALIS_TEST_TIMEOUT})
endfunction()
