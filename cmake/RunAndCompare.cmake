# cmake -DPROGRAM=<exe> -DEXPECTED=<file> -P RunAndCompare.cmake
# Runs a program and fails unless its standard output equals the file byte for byte.
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}: ${err}")
endif()
file(READ "${EXPECTED}" want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output of ${PROGRAM} differs from ${EXPECTED}:\n--- got\n${out}\n--- want\n${want}")
endif()
