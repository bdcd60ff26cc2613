# Running the test suites of a Windows cross build under Wine. Every test runs
# in one Wine prefix inside the build directory, which a setup test creates
# once (quietly, without the Mono and Gecko installers), so that parallel
# tests never race to create it. The setup also starts the prefix's
# wineserver for the whole run and a cleanup test stops it.
find_program(EBODRIV_WINEBOOT wineboot)
find_program(EBODRIV_WINESERVER wineserver)

set(EBODRIV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# No display: a message box that a test reaches through the module returns at
# once instead of waiting for a click, on a desktop as on a CI machine.
set(EBODRIV_WINE_ENVIRONMENT
    "WINEPREFIX=${EBODRIV_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml="
    "DISPLAY=")

# Gives every test of the calling directory the Wine environment and the
# prefix as a fixture.
function(ebodriv_run_tests_under_wine)
  if(NOT EBODRIV_WINEBOOT OR NOT EBODRIV_WINESERVER)
    message(WARNING "wineboot or wineserver not found: the Windows tests cannot run here")
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(script ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.cmake)
  add_test(NAME wine_start
           COMMAND ${CMAKE_COMMAND} -DACTION=start -DWINEBOOT=${EBODRIV_WINEBOOT}
                   -DWINESERVER=${EBODRIV_WINESERVER} -DPREFIX=${EBODRIV_WINE_PREFIX}
                   -P ${script})
  add_test(NAME wine_stop
           COMMAND ${CMAKE_COMMAND} -DACTION=stop -DWINESERVER=${EBODRIV_WINESERVER}
                   -P ${script})
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine
                       ENVIRONMENT "${EBODRIV_WINE_ENVIRONMENT}")
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine
                       ENVIRONMENT "${EBODRIV_WINE_ENVIRONMENT}")
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${EBODRIV_WINE_ENVIRONMENT})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine)
  endforeach()
endfunction()
