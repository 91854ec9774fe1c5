# orvalis_compiled_targets(<result>): every target of the tree that compiles files (programs and libraries of
# every kind), in the order their folders were added. For the passes that run once every folder is added
# (cmake/OrvalisMoc.cmake, OrvalisUnity.cmake, OrvalisPrecompiled.cmake).

function(orvalis_collect_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvalis_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(orvalis_compiled_targets result)
  orvalis_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(compiled "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${result} ${compiled} PARENT_SCOPE)
endfunction()
