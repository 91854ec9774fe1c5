# Run by CTest (cmake -P) before a test program's tests when the program is newer than its list: asks the program
# for its tests (--gtest_list_tests) and writes CTEST_FILE with one CTest test per test suite, which runs the
# suite's cases in one start of the program (--gtest_filter=<suite>.*).
#   -D TEST_EXECUTABLE=<program> -D CTEST_FILE=<file> -D WORKING_DIR=<folder> -D TIMEOUT=<s> -D DISCOVERY_TIMEOUT=<s>
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} could not list its tests (${status}):\n${listing}\n${errors}")
endif()

# A suite's line is its name and a dot at the start of a line, with a comment after it for typed suites
# ("Suite/0.  # TypeParam = int"); its cases follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND content
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] TIMEOUT ${TIMEOUT})\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} listed no test suite:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${content}")
