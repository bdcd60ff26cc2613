# Creates the Wine prefix PREFIX with WINEBOOT unless it is there already.
# The environment (WINEPREFIX, WINEDEBUG, ...) comes from the test.
if(EXISTS ${PREFIX}/system.reg)
  return()
endif()
execute_process(COMMAND ${WINEBOOT} -i RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot -i failed (${result}) for the prefix ${PREFIX}")
endif()
