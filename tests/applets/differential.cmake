# The differential test: every applet of the ovrun cases and small copies of the benchmark applets run with
# the direct evaluators and with the plain tree walk, which must agree on output, errors and status.

# ov_differential_case(CASE APPLET [ARGS ...]): compares the two runs of APPLET (a packed file).
function(ov_differential_case case applet)
  list(JOIN ARGN "|" arguments)
  add_test(NAME differential_${case}
           COMMAND ${CMAKE_COMMAND} -DOVRUN=$<TARGET_FILE:ovrun> -DAPPLET=${applet} -DARGS=${arguments}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/run_differential.cmake)
  set_tests_properties(differential_${case} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endfunction()

foreach(applet hello globals calls ${ov_run_applets})
  ov_differential_case(${applet} ${OV_TEST_APPLETS}/${applet}.ovvm)
endforeach()
ov_differential_case(args_two ${OV_TEST_APPLETS}/args.ovvm a "b c")
# Physics steps by the clock unless told a fixed step: both runs take the same one.
set_tests_properties(differential_natives_physics PROPERTIES
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:;ORV_PHYSICS_STEP=set:0.0166667")

# The benchmark applets with their problem size (the one literal named here) cut down to a test's size.
#   applet      size in the benchmark    size here
set(ov_bench_sizes
    "fib        |ili 32 |ili 14 "
    "modsum     |ili 100000000|ili 20000"
    "sieve      |ili 10000000|ili 20000"
    "dispatch   |ili 10000000|ili 2000"
    "chars      |ili 1000000|ili 2000"
    "mandelbrot |ili 800 |ili 40 ")
foreach(entry ${ov_bench_sizes})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 applet)
  list(GET fields 1 big)
  list(GET fields 2 small)
  string(STRIP "${applet}" applet)
  set(source ${PROJECT_SOURCE_DIR}/bench/compare/${applet}.txt)
  if(NOT EXISTS ${source})
    continue()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "${big}" "${small}" text "${text}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/small/${applet}.txt "${text}")
  ov_pack_applet(${CMAKE_CURRENT_BINARY_DIR}/small/${applet}.txt ${OV_TEST_APPLETS}/bench_${applet}.ovvm)
  ov_differential_case(bench_${applet} ${OV_TEST_APPLETS}/bench_${applet}.ovvm)
endforeach()
