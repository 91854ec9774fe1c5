# The shipped content of documents: the analysis scripts packed from their JavaScript text and the example data
# files, staged into the data folder and the documents folder.
if(TARGET OrvalisScript AND TARGET OrvalisStorage)
  add_executable(orvalis_pack_script ${CMAKE_CURRENT_SOURCE_DIR}/PackScript.cpp)
  target_link_libraries(orvalis_pack_script PRIVATE OrvalisScript OrvalisStorage Qt6::Core)

  # orvalis_pack_family_script(<Family>): packs data/scripts/<Family>/Main.js with the shared layout module
  # data/scripts/Shared/Layout.js into Scripts/<Family>.ZScript (modules "Main" and "Layout").
  set(layout_module ${CMAKE_CURRENT_SOURCE_DIR}/scripts/Shared/Layout.js)
  function(orvalis_pack_family_script family)
    set(script ${ORVALIS_STAGE_DIR}/Scripts/${family}.ZScript)
    set(main ${CMAKE_CURRENT_SOURCE_DIR}/scripts/${family}/Main.js)
    add_custom_command(OUTPUT ${script}
      COMMAND orvalis_pack_script ${script} ZScript Main=${main} Layout=${layout_module}
      DEPENDS orvalis_pack_script ${main} ${layout_module}
      COMMENT "Packing analysis script ${family}.ZScript" VERBATIM)
    add_custom_target(script_${family} ALL DEPENDS ${script})
  endfunction()
  foreach(family Polarization CyclicVoltammetry Impedance Chronoamperometry BatteryCycling)
    orvalis_pack_family_script(${family})
  endforeach()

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

# The example data files (written by tools/make_examples.py, one per experiment family and dialect) go to the
# documents folder, the example circuit models to the Models folder the circuit fits and the model editor use.
set(ORVALIS_EXAMPLE_FAMILIES Polarization CyclicVoltammetry Impedance Chronoamperometry BatteryCycling)
# with the traits of measured files: a diffusion plateau, a short last segment, repeated time stamps
list(APPEND ORVALIS_EXAMPLE_FAMILIES PolarizationPlateau CyclicVoltammetryShortSegment BatteryCyclingRepeatedTimes)
# voltammograms that start at either end, in a peak's tail or in the double-layer region, and a blank
list(APPEND ORVALIS_EXAMPLE_FAMILIES CyclicVoltammetryPeakTail CyclicVoltammetryReduction
  CyclicVoltammetryReductionTail CyclicVoltammetryBlank)
set(ORVALIS_EXAMPLE_MODELS RandlesCpeWarburg.MDL SimpleRC.MDL)
set(ORVALIS_EXAMPLE_OUTPUTS)
function(orvalis_stage_file source out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out}
    DEPENDS ${source} VERBATIM)
  set(ORVALIS_EXAMPLE_OUTPUTS ${ORVALIS_EXAMPLE_OUTPUTS} ${out} PARENT_SCOPE)
endfunction()
foreach(family ${ORVALIS_EXAMPLE_FAMILIES})
  foreach(example ${family}.DTA ${family}3.DTA)
    orvalis_stage_file(${CMAKE_CURRENT_SOURCE_DIR}/examples/${example} "${ORVALIS_STAGE_DOCS}/My Zelvan Data/${example}")
  endforeach()
endforeach()
# Impedance spectra with the flaws of measured ones: inductive points, a parameter without influence, a 0 Hz point,
# a constant-phase term that vanishes.
foreach(example ImpedanceInductive ImpedanceWeakWarburg ImpedanceZeroFrequency ImpedanceVanishingCpe)
  foreach(file ${example}.DTA ${example}3.DTA)
    orvalis_stage_file(${CMAKE_CURRENT_SOURCE_DIR}/examples/${file} "${ORVALIS_STAGE_DOCS}/My Zelvan Data/${file}")
  endforeach()
endforeach()
file(MAKE_DIRECTORY ${ORVALIS_STAGE_DIR}/Models)
foreach(model ${ORVALIS_EXAMPLE_MODELS})
  orvalis_stage_file(${CMAKE_CURRENT_SOURCE_DIR}/models/${model} ${ORVALIS_STAGE_DIR}/Models/${model})
endforeach()
add_custom_target(orvalis_examples ALL DEPENDS ${ORVALIS_EXAMPLE_OUTPUTS})
