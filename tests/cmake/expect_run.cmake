# Runs a program and checks its exit code and output; used for the tests of
# the ebohost command, which must fail cleanly (no crash) on bad input.
#   cmake -DCOMMAND=<program|arg|...> -DEXIT=<code> [-DSTDOUT=<regex>] [-DSTDERR=<regex>]
#         [-DDEBUG_OUTPUT=1] -P expect_run.cmake
if(DEBUG_OUTPUT)
  set(ENV{EBODRIV_DEBUG} 1)
else()
  unset(ENV{EBODRIV_DEBUG})
endif()
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${result}" STREQUAL "${EXIT}")
  message(FATAL_ERROR "exit ${result}, expected ${EXIT}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
