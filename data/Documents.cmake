# The shipped content of documents: the analysis scripts packed from their JavaScript text and the example data
# files, staged into the data folder and the documents folder.
if(TARGET OrvalisScript AND TARGET OrvalisStorage)
  add_executable(orvalis_pack_script ${CMAKE_CURRENT_SOURCE_DIR}/PackScript.cpp)
  target_link_libraries(orvalis_pack_script PRIVATE OrvalisScript OrvalisStorage Qt6::Core)

  set(polarization_script ${ORVALIS_STAGE_DIR}/Scripts/Polarization.ZScript)
  set(polarization_main ${CMAKE_CURRENT_SOURCE_DIR}/scripts/Polarization/Main.js)
  add_custom_command(OUTPUT ${polarization_script}
    COMMAND orvalis_pack_script ${polarization_script} ZScript Main=${polarization_main}
    DEPENDS orvalis_pack_script ${polarization_main}
    COMMENT "Packing analysis script Polarization.ZScript" VERBATIM)
  add_custom_target(script_Polarization ALL DEPENDS ${polarization_script})

  # The standard global project, with its start-up and the File commands left to the program.
  set(global_project "${ORVALIS_STAGE_DIR}/Global Projects/ZelvanOrvalis.pat")
  set(global_dir ${CMAKE_CURRENT_SOURCE_DIR}/globalprojects/ZelvanOrvalis)
  add_custom_command(OUTPUT ${global_project}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVALIS_STAGE_DIR}/Global Projects"
    COMMAND orvalis_pack_script ${global_project} GlobalProject
            Startup=${global_dir}/Startup.js ZelvanStandardCommands=${global_dir}/ZelvanStandardCommands.js
    DEPENDS orvalis_pack_script ${global_dir}/Startup.js ${global_dir}/ZelvanStandardCommands.js
    COMMENT "Packing global project ZelvanOrvalis.pat" VERBATIM)
  add_custom_target(global_project_ZelvanOrvalis ALL DEPENDS ${global_project})
endif()

set(ORVALIS_EXAMPLE_OUTPUTS)
foreach(example Polarization.DTA Polarization3.DTA)
  set(out "${ORVALIS_STAGE_DOCS}/My Zelvan Data/${example}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/examples/${example} ${out}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/examples/${example} VERBATIM)
  list(APPEND ORVALIS_EXAMPLE_OUTPUTS ${out})
endforeach()
add_custom_target(orvalis_examples ALL DEPENDS ${ORVALIS_EXAMPLE_OUTPUTS})
