# Running the test suites of a Windows cross build under Wine. Every test runs
# in one Wine prefix inside the build directory, which a setup test creates
# once (quietly, without the Mono and Gecko installers), so that parallel
# tests never race to create it.
find_program(EBODRIV_WINEBOOT wineboot)

set(EBODRIV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(EBODRIV_WINE_ENVIRONMENT
    "WINEPREFIX=${EBODRIV_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# Gives every test of the calling directory the Wine environment and the
# prefix as a fixture.
function(ebodriv_run_tests_under_wine)
  if(NOT EBODRIV_WINEBOOT)
    message(WARNING "wineboot not found: the Windows tests cannot run here")
    return()
  endif()
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -DWINEBOOT=${EBODRIV_WINEBOOT}
                   -DPREFIX=${EBODRIV_WINE_PREFIX} -P ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.cmake)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine
                       ENVIRONMENT "${EBODRIV_WINE_ENVIRONMENT}")
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(NOT test STREQUAL "wine_prefix")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${EBODRIV_WINE_ENVIRONMENT})
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine)
    endif()
  endforeach()
endfunction()
