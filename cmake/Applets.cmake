# ov_pack_applet(TEXT OUTPUT [DEBUG DEBUG_TEXT]): packs a hand-written program text into an applet file with the
# ovvm tool at build time, and its debug text into the .ovdb file beside it. The applet is built with ALL.
function(ov_pack_applet text output)
  cmake_parse_arguments(P "" "DEBUG" "" ${ARGN})
  get_filename_component(text ${text} ABSOLUTE)
  set(pack_args ${text} -o ${output})
  set(outputs ${output})
  set(inputs ${text})
  if(P_DEBUG)
    get_filename_component(debug ${P_DEBUG} ABSOLUTE)
    string(REPLACE ".ovvm" ".ovdb" debug_output ${output})
    list(APPEND pack_args --debug ${debug})
    list(APPEND outputs ${debug_output})
    list(APPEND inputs ${debug})
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ovvm pack ${pack_args}
    DEPENDS ${inputs} ovvm
    COMMENT "Packing ${output}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "pack_${output}" target)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
