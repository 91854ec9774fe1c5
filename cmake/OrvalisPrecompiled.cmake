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

function(orvalis_collect_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvalis_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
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
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/OrvalisPrecompiled.h)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Without a time stamp in it, the header's compiled form can come from the compiler cache.
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
  endforeach()
endfunction()
