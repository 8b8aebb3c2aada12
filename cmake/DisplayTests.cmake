# ov_display_test(name COMMAND program args...): a test that needs a display. It runs on a virtual X server of
# its own (tests/support/with_display.py); without Xvfb it reports SKIP with the reason. Display tests run one at
# a time, and end within five minutes even when a window never shows.
find_program(OV_XVFB Xvfb)
find_program(OV_PYTHON3 python3)

function(ov_display_test name)
  cmake_parse_arguments(T "" "" "COMMAND" ${ARGN})
  if(OV_XVFB AND OV_PYTHON3)
    add_test(NAME ${name}
             COMMAND ${OV_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/support/with_display.py 1024x768x24 ${T_COMMAND})
  else()
    add_test(NAME ${name} COMMAND sh -c "echo 'SKIP: Xvfb is not installed'; exit 77")
  endif()
  # Under the sanitizers, the system libraries' own memory kept until exit is not reported.
  set(environment "OV_NO_ALERTS=1" "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK xvfb TIMEOUT 300
                       ENVIRONMENT "${environment}")
endfunction()
