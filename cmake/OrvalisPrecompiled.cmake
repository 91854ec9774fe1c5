# orvalis_precompile_targets(): in a clang build the C++ targets of the tree get cmake/OrvalisPrecompiled.h as
# their precompiled header, so that the Qt, standard and GoogleTest headers are parsed once per group of targets
# compiled alike rather than once per file: a file of the sanitizer build then compiles in about 40 % of the time.
# Called once, after every folder is added; ORVALIS_PCH=OFF builds without it. GCC is left without: its compiled
# header of these headers is 170 MB, which costs each file more to load than parsing saves, and it cannot be
# shared between targets whose definitions differ.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ORVALIS_PCH_DEFAULT ON)
else()
  set(ORVALIS_PCH_DEFAULT OFF)
endif()
option(ORVALIS_PCH "Precompile the common headers of each target" ${ORVALIS_PCH_DEFAULT})

# A file takes its target's compiled header through "-include <path of the header>", which the compiler cache
# rewrites relative to the checkout (CCACHE_BASEDIR), and clang finds the compiled form beside it (<header>.pch).
# CMake's own form passes the path behind -Xclang, where the cache leaves it absolute. Set before the folders are
# added, whose targets read it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
endif()

# clang's compiled header records the absolute paths of the headers it read. Each checkout therefore compiles its
# own: the build folder, defined for that compile alone, keeps it out of the compiler cache of other checkouts. The
# files compiled with it are the same in every checkout, and so are their cache entries: the cache hashes, instead
# of the compiled header, the ".sum" file beside it (CCACHE_PCH_EXTSUM, tools/build.sh), and with it the headers
# the compiled header holds, which each file's dependencies list.
function(orvalis_precompile_per_checkout target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(pch ${binary_dir}/CMakeFiles/${target}.dir/cmake_pch.hxx)
  set_source_files_properties(${pch}.cxx TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_DEFINITIONS "ORVALIS_PCH_BUILD_DIR=\"${CMAKE_BINARY_DIR}\"")
  file(CONFIGURE OUTPUT ${pch}.pch.sum CONTENT "cmake/OrvalisPrecompiled.h of ${target}\n")
endfunction()

# The number of files a target compiles (a batch of the unity build counts as one).
function(orvalis_compiled_files target result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(compiled 0)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE file)
    get_source_file_property(header_only "${file}" TARGET_DIRECTORY ${target} HEADER_FILE_ONLY)
    if(NOT header_only)
      math(EXPR compiled "${compiled} + 1")
    endif()
  endforeach()
  set(${result} ${compiled} PARENT_SCOPE)
endfunction()

# Every target the target links, directly or through the libraries it links (Qt's too, by name).
function(orvalis_linked_targets target result)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    set(links "")
    if(NOT imported)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links} ${interface})
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${result} ${seen} PARENT_SCOPE)
endfunction()

# Gives the target the compiled header, its own or that of the target it shares one with (REUSE_FROM).
function(orvalis_give_precompiled target donor)
  if(target STREQUAL donor)
    # Included by name, not by path, so that the generated header that includes it is the same in every checkout.
    target_precompile_headers(${target} PRIVATE <OrvalisPrecompiled.h>)
  else()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    if(target STREQUAL donor)
      orvalis_precompile_per_checkout(${target})
    endif()
  endif()
endfunction()

# With clang the targets compiled with the same options share one compiled header: clang refuses a compiled header
# of other options (optimisation, sanitizers, visibility, position-independent code), so the targets fall into a
# few groups (libraries; test programs, whose own code is not optimised; the libraries the fuzz targets instrument;
# ...). A group's header is compiled by a target of its own that defines nothing: the macros a compiled header was
# made with hold in every file that takes it, and the targets' own definitions (a plug-in's variant, a program's
# features) must not reach the others. It links what the group reaches of Qt's widgets and GoogleTest, so that the
# header holds those. A group that compiles fewer than two files gets none: for a single file, compiling the header
# costs what it saves. GCC compiles one per target of two files or more.
function(orvalis_precompile_targets)
  if(NOT ORVALIS_PCH)
    return()
  endif()
  orvalis_compiled_targets(targets)
  set(keys "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    orvalis_compiled_files(${target} compiled)
    if(compiled EQUAL 0)
      continue()
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      if(compiled GREATER_EQUAL 2)
        orvalis_give_precompiled(${target} ${target})
      endif()
      continue()
    endif()
    # An option given twice (two fuzz folders instrument the same library) compiles as given once.
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(REMOVE_DUPLICATES options)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(inlines_hidden ${target} VISIBILITY_INLINES_HIDDEN)
    orvalis_linked_targets(${target} linked)
    set(test_program FALSE)
    if("ORVALIS_TEST_PROGRAM" IN_LIST definitions)
      set(test_program TRUE)
    endif()
    set(library TRUE)
    if(type STREQUAL "EXECUTABLE")
      set(library FALSE)
    endif()
    set(qt FALSE)
    if("Qt6::Core" IN_LIST linked)
      set(qt TRUE)
    endif()
    if(NOT library AND NOT qt)
      # A program is position-independent code (-fPIC) through Qt's targets only, as the group's own target is.
      if(compiled GREATER_EQUAL 2)
        orvalis_give_precompiled(${target} ${target})
      endif()
      continue()
    endif()
    string(MD5 key "${library}|${test_program}|${options}|${visibility}|${inlines_hidden}|${qt}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(group_${key} "")
      set(files_${key} 0)
      set(widgets_${key} FALSE)
      set(settings_${key} "${test_program}" "${qt}" "${visibility}" "${inlines_hidden}")
      set(options_${key} "${options}")
    endif()
    list(APPEND group_${key} ${target})
    math(EXPR files_${key} "${files_${key}} + ${compiled}")
    if("Qt6::Widgets" IN_LIST linked)
      set(widgets_${key} TRUE)
    endif()
  endforeach()
  set(number 0)
  foreach(key ${keys})
    if(files_${key} LESS 2)
      continue()
    endif()
    math(EXPR number "${number} + 1")
    orvalis_precompile_group(orvalis_precompiled_${number} "${group_${key}}" "${options_${key}}" ${widgets_${key}}
                             ${settings_${key}})
  endforeach()
endfunction()

# The target that compiles the header of a group, and the group's targets taking it.
function(orvalis_precompile_group donor group options widgets test_program qt visibility inlines_hidden)
  set(source ${CMAKE_BINARY_DIR}/precompiled/${donor}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The compiled header of a group of targets is made with this file's target.\n")
  add_library(${donor} OBJECT ${source})
  set_target_properties(${donor} PROPERTIES COMPILE_OPTIONS "${options}" POSITION_INDEPENDENT_CODE ON
                        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(visibility)
    set_target_properties(${donor} PROPERTIES CXX_VISIBILITY_PRESET ${visibility})
  endif()
  if(inlines_hidden)
    set_target_properties(${donor} PROPERTIES VISIBILITY_INLINES_HIDDEN ${inlines_hidden})
  endif()
  if(widgets)
    target_link_libraries(${donor} PRIVATE Qt6::Widgets)
  elseif(qt)
    target_link_libraries(${donor} PRIVATE Qt6::Core)
  endif()
  if(test_program)
    target_link_libraries(${donor} PRIVATE GTest::gtest)
    target_compile_definitions(${donor} PRIVATE ORVALIS_TEST_PROGRAM)
  endif()
  orvalis_give_precompiled(${donor} ${donor})
  foreach(target ${group})
    orvalis_give_precompiled(${target} ${donor})
  endforeach()
endfunction()
