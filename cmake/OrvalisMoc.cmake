# orvalis_moc_where_needed(): every target is built with AUTOMOC (CMAKE_AUTOMOC), whose step scans the target's
# files and compiles what moc made of them even when it made nothing. A target none of whose files moc would read
# builds without the step. Called once, after every folder is added, before the unity batches are made.
#
# AUTOMOC reads a target's source files and the headers beside them of the same name (<name>.h, <name>_p.h, ...).
# moc has work where one of those declares a class with Q_OBJECT or Q_GADGET (or a namespace with Q_NAMESPACE), or
# includes moc's output ("moc_<name>.cpp", "<name>.moc"). A class moc missed would leave its meta-object undefined
# and the target unlinked, never a build that runs without it.

set(ORVALIS_MOC_KEYWORDS "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_NAMESPACE_EXPORT|Q_GADGET_EXPORT|Q_PLUGIN_METADATA")

# True when moc has work in the file.
function(orvalis_moc_reads file result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    return()
  endif()
  file(STRINGS "${file}" hits REGEX "(${ORVALIS_MOC_KEYWORDS})|#[ \t]*include[ \t]*[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]")
  if(hits)
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# True when moc has work in one of the target's files or in a header beside one of them.
function(orvalis_moc_has_work target result)
  set(${result} TRUE PARENT_SCOPE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      return() # a file named by a generator expression: left to AUTOMOC
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE file)
    get_source_file_property(generated "${file}" TARGET_DIRECTORY ${target} GENERATED)
    if(generated)
      return() # not there yet to be read
    endif()
    cmake_path(GET file PARENT_PATH folder)
    cmake_path(GET file STEM LAST_ONLY stem)
    file(GLOB beside "${folder}/${stem}.h" "${folder}/${stem}.hh" "${folder}/${stem}.hpp" "${folder}/${stem}.hxx"
         "${folder}/${stem}_p.h")
    foreach(candidate "${file}" ${beside})
      orvalis_moc_reads("${candidate}" reads)
      if(reads)
        return()
      endif()
    endforeach()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(orvalis_moc_where_needed)
  orvalis_compiled_targets(targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    orvalis_moc_has_work(${target} work)
    if(NOT work)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
