# Runs an applet with ovrun and checks its standard output, byte for byte, and its exit status.
# Variables: OVRUN (the program), OPTIONS (options before the applet, may be empty), APPLET, ARGS (arguments separated by "|"), EXPECTED (the file holding the
# output), STATUS (the exit status), SOURCE_DIR (removed from the output, so that the source positions of
# internal errors read the same in every checkout and build).
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${OVRUN} ${OPTIONS} ${APPLET} ${arguments} OUTPUT_VARIABLE output RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(SOURCE_DIR)
  string(REPLACE "${SOURCE_DIR}/" "" output "${output}")
endif()
# A compiler cache with a base directory hands the compiler relative paths ("../src/..."): the same position.
string(REGEX REPLACE "\\[0\\] (\\.\\./)+" "[0] " output "${output}")
# The line of a source position changes with every edit above it: the expected output holds "<line>".
string(REGEX REPLACE "(\\[0\\] [^\n:]+\\.cpp):[0-9]+" "\\1:<line>" output "${output}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; output:\n${output}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output:\n${output}\nexpected:\n${expected}")
endif()
