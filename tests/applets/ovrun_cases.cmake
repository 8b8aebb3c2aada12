# Applets run by ovrun under CTest: the table below gives each case its applet, its arguments, the exact
# standard output it prints (expected/CASE.out) and its exit status (255 when an error of the applet's
# program stops it).

# ov_applet_case(RUNNER CASE APPLET STATUS [ARGS ...]): runs ${OV_TEST_APPLETS}/APPLET.ovvm with the program
# RUNNER and the arguments.
function(ov_applet_case runner case applet status)
  list(JOIN ARGN "|" arguments)
  add_test(NAME applet_${case}
           COMMAND ${CMAKE_COMMAND} -DOVRUN=$<TARGET_FILE:${runner}> -DOPTIONS=${OV_RUN_OPTIONS}
                   -DAPPLET=${OV_TEST_APPLETS}/${applet}.ovvm
                   -DARGS=${arguments} -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/expected/${case}.out
                   -DSTATUS=${status} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/run_applet.cmake)
  # Runs without a display: the headless host window lets method calls run.
  set_tests_properties(applet_${case} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endfunction()

# ov_run_case(CASE APPLET STATUS [ARGS ...]): runs the applet with ovrun.
function(ov_run_case)
  ov_applet_case(ovrun ${ARGN})
endfunction()

# ov_scene_case(CASE APPLET STATUS [ARGS ...]): runs the applet with ovrun --scene, which prints the scene the
# applet built after its run.
function(ov_scene_case)
  set(OV_RUN_OPTIONS --scene)
  ov_applet_case(ovrun ${ARGN})
endfunction()

# ov_play_case(CASE APPLET STATUS [ARGS ...]): the same run through the standalone player, headless.
function(ov_play_case)
  ov_applet_case(orvplay ${ARGN})
endfunction()

# The applets of these runs beyond the ones packed above; NAME.debug.txt, when present, is packed beside.
set(ov_run_applets strings writes arithmetic control scopes procedures recursion classes interfaces lifecycle
    references array_index divide args report graphics endless direct uninit uninit_element uninit_caller
    divide_loop kernel_locals gc_loop natives_math natives_system natives_withdrawn receivers receiver_bounds
    natives_shapes natives_mesh_error natives_meshes natives_patch_nurbs natives_packer
    natives_packer_endian natives_convex natives_xml
    natives_triangle_mesh_error natives_physics natives_light_outside natives_picking
    natives_shader_lights answers element_subscripts method_loops method_recursion
    method_bodies method_elements native_recursion break_call kernel_cache list_jump case_chars
    natives_light_colors shader_silent)
# Integer functions whose bodies run as kernels: recursion, nested answers, globals, calls in expressions.
list(APPEND ov_run_applets functions function_report function_uninit)
foreach(applet ${ov_run_applets})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${applet}.debug.txt)
    ov_pack_applet(${applet}.txt ${OV_TEST_APPLETS}/${applet}.ovvm DEBUG ${applet}.debug.txt)
  else()
    ov_pack_applet(${applet}.txt ${OV_TEST_APPLETS}/${applet}.ovvm)
  endif()
endforeach()

#           case              applet         status  arguments
ov_run_case(hello             hello          0)
ov_run_case(globals           globals        0)
ov_run_case(calls             calls          0)
ov_run_case(strings           strings        0)
ov_run_case(writes            writes         0)
ov_run_case(arithmetic        arithmetic     0)
ov_run_case(control           control        0)
ov_run_case(case_chars        case_chars     0)
ov_run_case(procedures        procedures     0)
ov_run_case(recursion         recursion      0)
ov_run_case(scopes            scopes         0)
ov_run_case(classes           classes        0)
ov_run_case(interfaces        interfaces     0)
ov_run_case(lifecycle         lifecycle      0)
ov_run_case(references        references     0)
ov_run_case(array_index       array_index    255)
ov_run_case(divide            divide         255)
ov_run_case(args_none         args           0)
ov_run_case(args_two          args           0       a "b c")
ov_run_case(report            report         255)
ov_run_case(graphics          graphics       0)
ov_run_case(endless           endless        255)     # ends at the data-stack limit, not the thread stack
ov_run_case(direct            direct         0)
ov_run_case(uninit            uninit         255)
ov_run_case(uninit_element    uninit_element 255)
ov_run_case(uninit_caller     uninit_caller  255)
ov_run_case(answers           answers        255)     # boolean and scalar answers, one dividing by zero
ov_run_case(divide_loop       divide_loop    255)
ov_run_case(element_subscripts element_subscripts 255)  # subscripts that read, then call
ov_run_case(kernel_locals     kernel_locals  255)
ov_run_case(functions         functions      0)
ov_run_case(function_report   function_report 255)  # a division by zero deep in mutual recursion
ov_run_case(function_uninit   function_uninit 255)  # a local read before any branch set it
ov_run_case(gc_loop           gc_loop        0)
ov_run_case(break_call        break_call     0)       # a while loop left by a break, its condition a call
ov_run_case(list_jump         list_jump      0)       # list walks left by jumps, the next element a call
ov_run_case(kernel_cache      kernel_cache   255)     # loop assignments whose value reads itself first
ov_run_case(natives_math      natives_math   0)
ov_run_case(natives_withdrawn natives_withdrawn 255)
ov_scene_case(natives_shapes  natives_shapes 0)
# Lights of their own colours whatever "color" holds, the shapes after them in that colour, in shapes and out.
ov_scene_case(natives_light_colors natives_light_colors 0)
ov_scene_case(natives_mesh_error natives_mesh_error 255)  # a mesh whose edge array is nil
ov_scene_case(natives_meshes natives_meshes 0)
ov_scene_case(natives_patch_nurbs natives_patch_nurbs 0)
ov_scene_case(natives_triangle_mesh_error natives_triangle_mesh_error 255)  # 5 edges, 4 declared
ov_run_case(natives_packer    natives_packer 0)
ov_run_case(natives_packer_endian natives_packer_endian 255)  # set_endian 3
ov_run_case(natives_convex    natives_convex 0)
ov_run_case(natives_xml       natives_xml    0)
ov_run_case(natives_light_outside natives_light_outside 255)  # a light native outside shading
ov_play_case(natives_system       natives_system 0)
ov_play_case(natives_system_width natives_system 0       -width 640 -height 480)
# A box dropped on a plane, a watched pair and a group of two boxes, stepped by exactly 1/60 s a frame.
ov_play_case(natives_physics      natives_physics 0      -frames 120)
set_tests_properties(applet_natives_physics PROPERTIES
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:;ORV_PHYSICS_STEP=set:0.0166667")

# A sphere whose shader ends without answering a colour: the picture stops the run at the shader's position.
ov_play_case(shader_silent        shader_silent 255      -frames 1 -renderer t3d)

# Picking on OpenGL without a display: the mouse stays outside the sphere, so the applet draws its 40 pictures
# of waiting, prints its answers and draws once more.
ov_play_case(natives_picking      natives_picking 0      -renderer ogl -frames 41)

# An applet made for player version 2: its header line asks for interpreter version 2 (same length, so the
# file's offsets hold).
ov_pack_applet(natives_old_applet.txt ${OV_TEST_APPLETS}/natives_old_applet_13.ovvm)
add_custom_command(
  OUTPUT ${OV_TEST_APPLETS}/natives_old_applet.ovvm
  COMMAND python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); open(sys.argv[2], 'wb').write(d.replace(b'run=interpreter1:13', b'run=interpreter1:02', 1))"
          ${OV_TEST_APPLETS}/natives_old_applet_13.ovvm ${OV_TEST_APPLETS}/natives_old_applet.ovvm
  DEPENDS ${OV_TEST_APPLETS}/natives_old_applet_13.ovvm
  VERBATIM)
add_custom_target(pack_natives_old_applet ALL DEPENDS ${OV_TEST_APPLETS}/natives_old_applet.ovvm)
ov_run_case(natives_old_applet natives_old_applet 255)
ov_run_case(receivers         receivers      255)     # calls through array elements, then a nil one
ov_run_case(receiver_bounds   receiver_bounds 255)
# Virtual calls in loops (both classes, a question in an expression, a subscript of the caller's local, a
# method that clears the element holding its own receiver), ending at that nil element.
ov_run_case(method_loops      method_loops   255)
ov_run_case(method_recursion  method_recursion 255)  # a method calling itself on its receiver, to the overflow
ov_run_case(method_bodies     method_bodies  255)     # method bodies with a loop and a division, to a zero divisor
# Virtual calls in a loop on the elements of an array whose bounds start at 3, to a subscript past its end.
ov_run_case(method_elements   method_elements 255)
# A function that calls itself inside 950 nested negations: the native stack runs short before the data stack.
ov_run_case(native_recursion  native_recursion 255)

# The resource and network natives through the standalone player, headless, with their fixtures on the
# resource path. Sounds play on the silent output (no audio device), whose positions stay put without frames.
set(ov_native_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/natives_fixtures)
foreach(applet natives_images natives_data_resource natives_sound natives_network natives_digest)
  ov_pack_applet(${applet}.txt ${OV_TEST_APPLETS}/${applet}.ovvm)
endforeach()
ov_play_case(natives_images        natives_images        0   -rp 1 ${ov_native_fixtures})
ov_play_case(natives_data_resource natives_data_resource 0   -rp 1 ${ov_native_fixtures})
ov_play_case(natives_sound         natives_sound         0   -rp 1 ${ov_native_fixtures})
set_tests_properties(applet_natives_sound PROPERTIES
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:;SDL_AUDIODRIVER=set:none")
ov_play_case(natives_network       natives_network       0)
ov_play_case(natives_digest        natives_digest        255 -rp 1 ${ov_native_fixtures})

# The collision natives before any picture: the nearest vertex to a point and to a plane, the eye ray (zero
# without a projection) and a traced ray (false, its inputs handed back, the shape not built).
ov_pack_applet(natives_collision.txt ${OV_TEST_APPLETS}/natives_collision.ovvm)
ov_run_case(natives_collision natives_collision 0)
