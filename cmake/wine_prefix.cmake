# Setup and cleanup of the Wine prefix of the tests (the environment, with
# WINEPREFIX, comes from the test).
#   -DACTION=start: starts this prefix's wineserver, kept alive between the
#     test programs, and runs WINEBOOT (creating the prefix unless it exists).
#   -DACTION=stop: shuts that wineserver down.
# The server runs with its standard streams on the null device: a server
# started by a test program would inherit the test's output pipes, and CTest
# would wait for the server's exit after every test.
if(ACTION STREQUAL "stop")
  # -k asks the server to end; -w waits until it has, so that the next run
  # never meets a server that is still going away.
  foreach(option -k -w)
    execute_process(COMMAND ${WINESERVER} ${option} INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                    ERROR_FILE /dev/null)
  endforeach()
  return()
endif()

# Persistent for a while after the last program exits, so that it never
# outlives a run by long even when the cleanup does not run. wineboot then
# creates the prefix if needed and starts Wine's own background programs
# (services, device drivers), which live as long as the server: started here
# they hold no test's output either.
execute_process(COMMAND ${WINESERVER} -p120 INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                ERROR_FILE /dev/null)
set(init)
if(NOT EXISTS ${PREFIX}/system.reg)
  set(init -i)
endif()
execute_process(COMMAND ${WINEBOOT} ${init} RESULT_VARIABLE result INPUT_FILE /dev/null
                OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot ${init} failed (${result}) for the prefix ${PREFIX}")
endif()
