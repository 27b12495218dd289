# Runs one example of README.md or a page of docs/ (PAGE) and compares what
# the program (PROGRAM) prints with the page's text (EXPECTED, when the page
# shows its output). Prints "SKIPPED: ..." when a directory it needs
# (REQUIRES) is missing. A cross build gives the emulator that runs the
# program (EMULATOR).
if(REQUIRES AND NOT IS_DIRECTORY "${REQUIRES}")
  message("SKIPPED: ${REQUIRES} is missing")
  return()
endif()
# The emulator's words come separated by '|'.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}:\n${output}${errors}")
endif()
if(EXPECTED)
  file(READ "${EXPECTED}" expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} printed\n${output}\nbut ${PAGE} shows\n${expected}")
  endif()
endif()
message("${output}")
