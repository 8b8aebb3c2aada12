# Runs an applet with ovrun twice, with the direct evaluators and with the plain tree walk
# (OV_PLAIN_TREE_WALK), and checks that both runs print the same output and error text and end with the same
# status. Variables: OVRUN (the program), APPLET, ARGS (arguments separated by "|").
# A missing applet would fail both runs alike, so it is an error of its own.
if(NOT EXISTS ${APPLET})
  message(FATAL_ERROR "no applet ${APPLET}")
endif()
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${OVRUN} ${APPLET} ${arguments}
                OUTPUT_VARIABLE direct_output ERROR_VARIABLE direct_errors RESULT_VARIABLE direct_status)
execute_process(COMMAND ${CMAKE_COMMAND} -E env OV_PLAIN_TREE_WALK=1 ${OVRUN} ${APPLET} ${arguments}
                OUTPUT_VARIABLE plain_output ERROR_VARIABLE plain_errors RESULT_VARIABLE plain_status)
if(NOT direct_status STREQUAL plain_status)
  message(FATAL_ERROR "exit status ${direct_status} with the direct evaluators, ${plain_status} without")
endif()
if(NOT direct_output STREQUAL plain_output)
  message(FATAL_ERROR "output with the direct evaluators:\n${direct_output}\nwithout:\n${plain_output}")
endif()
# AddressSanitizer warns, with the stack's addresses, when a run ends deep in a large stack: not the applet's.
set(asan_deep_stack "==[0-9]+==WARNING: ASan is ignoring requested __asan_handle_no_return[^\n]*\n")
string(APPEND asan_deep_stack "False positive[^\n]*\nFor details[^\n]*\n")
string(REGEX REPLACE "${asan_deep_stack}" "" direct_errors "${direct_errors}")
string(REGEX REPLACE "${asan_deep_stack}" "" plain_errors "${plain_errors}")
if(NOT direct_errors STREQUAL plain_errors)
  message(FATAL_ERROR "errors with the direct evaluators:\n${direct_errors}\nwithout:\n${plain_errors}")
endif()
