# orvalis_precompile_targets(): in a clang build every C++ target of the tree gets cmake/OrvalisPrecompiled.h as
# its precompiled header, so that the Qt, standard and GoogleTest headers are parsed once per target rather than
# once per file: a file of the sanitizer build then compiles in about 40 % of the time. Called once, after every
# folder is added; ORVALIS_PCH=OFF builds without it. GCC is left without: its compiled header of these headers
# is 170 MB, which costs each file more to load than parsing saves, and it cannot be shared between targets
# whose definitions differ.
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

function(orvalis_collect_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvalis_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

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

function(orvalis_precompile_targets)
  if(NOT ORVALIS_PCH)
    return()
  endif()
  orvalis_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    # Only where at least two files are compiled (a batch of the unity build counts as one): for a single file,
    # compiling the header costs what it saves.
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
    if(compiled GREATER_EQUAL 2)
      # Included by name, not by path, so that the generated header that includes it is the same in every checkout.
      target_precompile_headers(${target} PRIVATE <OrvalisPrecompiled.h>)
      target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        orvalis_precompile_per_checkout(${target})
      endif()
    endif()
  endforeach()
endfunction()
