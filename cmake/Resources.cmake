# Compiles a resource script with our resource compiler and links the
# resulting .RES image into a target, where the layer's start-up finds it.
function(tavrik_add_resources target rcfile)
  cmake_parse_arguments(ARG "" "" "INCLUDES" ${ARGN})
  get_filename_component(name ${rcfile} NAME_WE)
  get_filename_component(rcpath ${rcfile} ABSOLUTE)
  get_filename_component(rcdir ${rcpath} DIRECTORY)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.res)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.res.d)
  set(blob ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_res.c)
  set(incs -I ${rcdir})
  foreach(dir ${ARG_INCLUDES})
    list(APPEND incs -I ${dir})
  endforeach()
  # The platform's headers, for the style constants that scripts name.
  list(APPEND incs -I ${PROJECT_SOURCE_DIR}/platform/include)
  add_custom_command(OUTPUT ${res}
    COMMAND rc ${incs} -d ${dep} -o ${res} ${rcpath}
    DEPENDS rc ${rcpath}
    DEPFILE ${dep}
    COMMENT "Compiling resources ${name}.rc"
    VERBATIM)
  file(WRITE ${blob}.in
    "/* Generated: the compiled resources of this program. */\n"
    "__asm__(\".section .rodata\\n\"\n"
    "        \".balign 16\\n\"\n"
    "        \".globl winlayer_resource_data\\n\"\n"
    "        \"winlayer_resource_data:\\n\"\n"
    "        \".incbin \\\"@RES@\\\"\\n\"\n"
    "        \"winlayer_resource_end:\\n\"\n"
    "        \".balign 8\\n\"\n"
    "        \".globl winlayer_resource_size\\n\"\n"
    "        \"winlayer_resource_size:\\n\"\n"
    "        \".quad winlayer_resource_end - winlayer_resource_data\\n\"\n"
    "        \".section .note.GNU-stack,\\\"\\\",@progbits\\n\"\n"
    "        \".text\\n\");\n")
  set(RES ${res})
  configure_file(${blob}.in ${blob} @ONLY)
  target_sources(${target} PRIVATE ${blob})
  set_source_files_properties(${blob} PROPERTIES OBJECT_DEPENDS ${res})
endfunction()
