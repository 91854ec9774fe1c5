# The main window, start-up and shut-down, commands, command line, hand-off and the automation root: the
# library OrvalisApp, the program `orvalis` and its tests.
find_package(Qt6 REQUIRED COMPONENTS DBus PrintSupport Sql Widgets)
orvalis_require(OrvalisBands platform/bands)
orvalis_require(OrvalisAbout platform/about)

add_library(OrvalisApp SHARED
  AppShell.cpp AppShell.h
  Application.cpp Application.h
  CommandLine.cpp CommandLine.h
  Document.cpp Document.h
  DocumentWindow.h
  Documents.cpp Documents.h
  HelpWindow.cpp HelpWindow.h
  MainFrame.cpp MainFrame.h
  WindowPlacement.cpp WindowPlacement.h
  MainFrameBus.cpp MainFrameBus.h
  PdfTrailer.cpp PdfTrailer.h
  QcRun.cpp QcRun.h
  RunFolder.cpp RunFolder.h
  SingleInstance.cpp SingleInstance.h
  StandInDocument.cpp StandInDocument.h
  ZelvanMenu.cpp ZelvanMenu.h
  frmAskSaveChanges.cpp frmAskSaveChanges.h
  frmMultiSelect.cpp frmMultiSelect.h
  frmSplash.cpp frmSplash.h
)
target_include_directories(OrvalisApp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(OrvalisApp PUBLIC OrvalisShell OrvalisBands OrvalisAbout Qt6::DBus Qt6::PrintSupport Qt6::Sql
  Qt6::Widgets)

# The program's shell as `orvalis` runs it, set up with what the folders built around the shell add to it (the
# document windows, the charts, the analysis classes): the program, and the tests' runner of QC runs, run it.
add_library(OrvalisProgram STATIC Program.cpp Program.h)
target_compile_definitions(OrvalisProgram PRIVATE ORVALIS_VERSION="${PROJECT_VERSION}")
target_link_libraries(OrvalisProgram PUBLIC OrvalisApp)
# Scripts create the analysis classes (fits, smoothing, Kramers-Kronig, circuit fits) by name: the program
# registers them at start-up.
if(TARGET ZelvanAnalysisUtilities)
  target_link_libraries(OrvalisProgram PUBLIC ZelvanAnalysisUtilities)
  target_compile_definitions(OrvalisProgram PRIVATE ORVALIS_ANALYSIS)
endif()

add_executable(orvalis main.cpp)
target_link_libraries(orvalis PRIVATE OrvalisProgram)

# The tests' runner of many QC runs in one process, beside the program (not installed).
if(ORVALIS_TESTS)
  add_executable(orvalis_qc_runner ${CMAKE_SOURCE_DIR}/document/tests/QcRunnerMain.cpp)
  target_link_libraries(orvalis_qc_runner PRIVATE OrvalisProgram)
endif()

# What start-up needs in the staged data folder and beside the program: the global-projects folder (the
# projects themselves are made at the first start), the object database and the help pages.
file(MAKE_DIRECTORY "${ORVALIS_STAGE_DIR}/Global Projects" "${ORVALIS_STAGE_DIR}/Scripts"
  "${ORVALIS_STAGE_DIR}/Databases")
# Every page of the help folder (the program's own and one per analysis script family) and its index (a page
# added there is staged at the next configure).
file(GLOB ORVALIS_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/help/*.html)
set(ORVALIS_HELP_OUTPUTS)
foreach(page ${ORVALIS_HELP_SOURCES} ${CMAKE_SOURCE_DIR}/data/help/HelpIndex.txt) # the pages and their index
  get_filename_component(name ${page} NAME)
  set(out ${CMAKE_BINARY_DIR}/bin/Help/${name})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${page} ${out} DEPENDS ${page} VERBATIM)
  list(APPEND ORVALIS_HELP_OUTPUTS ${out})
endforeach()
add_custom_target(orvalis_help ALL DEPENDS ${ORVALIS_HELP_OUTPUTS})
add_dependencies(orvalis orvalis_help)

# The object database is built by the data folder's database tool once every folder is read (unless the data
# folder builds it itself).
function(orvalis_stage_object_database)
  if(NOT TARGET orvalis_make_database OR TARGET database_ZelvanObjects_mdb)
    return()
  endif()
  set(sql ${CMAKE_SOURCE_DIR}/data/databases/ZelvanObjects.sql)
  set(out ${ORVALIS_STAGE_DIR}/Databases/ZelvanObjects.mdb)
  add_custom_command(OUTPUT ${out} COMMAND orvalis_make_database ${out} ${sql}
    DEPENDS orvalis_make_database ${sql} COMMENT "Building database ZelvanObjects.mdb" VERBATIM)
  add_custom_target(database_ZelvanObjects_mdb ALL DEPENDS ${out})
  add_dependencies(orvalis database_ZelvanObjects_mdb)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvalis_stage_object_database)

set(ORVALIS_APP_TEST_SOURCES
  tests/app/AppTestFixture.h
  tests/app/CommandLineTest.cpp
  tests/app/ZelvanMenuTest.cpp
  tests/app/MainFrameTest.cpp
  tests/app/StatusBarWidthTest.cpp
  tests/app/StartupTest.cpp
  tests/app/MainFrameBusTest.cpp
  tests/app/AutomationRootTest.cpp
  tests/app/HelpTopicsTest.cpp
  tests/app/PdfTrailerTest.cpp
)
orvalis_add_test(shell_app_tests SOURCES ${ORVALIS_APP_TEST_SOURCES} LIBS OrvalisApp Qt6::Test)
if(TARGET shell_app_tests)
  add_dependencies(shell_app_tests orvalis orvalis_help)
  target_compile_definitions(shell_app_tests PRIVATE ORVALIS_VERSION="${PROJECT_VERSION}")
  # The commands of other programs need a session bus: these tests run inside one of their own.
  find_program(DBUS_RUN_SESSION dbus-run-session)
  if(DBUS_RUN_SESSION)
    add_test(NAME shell_app_session_bus
      COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:shell_app_tests> --gtest_filter=MainFrameBusTest.*)
    set_tests_properties(shell_app_session_bus PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVALIS_BUILD_DIR=${CMAKE_BINARY_DIR};ORVALIS_REQUIRE_SESSION_BUS=1"
      TIMEOUT ${ORVALIS_TEST_TIMEOUT})
  endif()
endif()

# Pictures of the main window with each menu open, for review: tools/screenshot-main.sh.
add_executable(orvalis_screenshot tools/ScreenshotMain.cpp)
target_compile_definitions(orvalis_screenshot PRIVATE ORVALIS_VERSION="${PROJECT_VERSION}")
target_link_libraries(orvalis_screenshot PRIVATE OrvalisApp)
