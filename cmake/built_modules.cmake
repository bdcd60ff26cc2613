# The built modules a program loads by path, handed to it as two functions of
# a source the build writes (tests/support/built_modules.h declares them), so
# that code compiled once serves programs that run against different driver
# modules.
#
#   ebodriv_built_modules(TARGET DRIVER_MODULE)
#
# On Windows the program finds the DLLs beside it by their bare names.
function(ebodriv_built_modules target driver)
  if(WIN32)
    set(driver_path "$<TARGET_FILE_NAME:${driver}>")
    set(host_path "$<TARGET_FILE_NAME:EboHost>")
  else()
    set(driver_path "$<TARGET_FILE:${driver}>")
    set(host_path "$<TARGET_FILE:EboHost>")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_built_modules.cpp)
  file(GENERATE OUTPUT ${source} CONTENT
"// Written by the build: the modules ${target} loads.
namespace ebotest {
const char *DriverModulePath() { return \"${driver_path}\"; }
const char *HostModulePath() { return \"${host_path}\"; }
}  // namespace ebotest
")
  target_sources(${target} PRIVATE ${source})
  add_dependencies(${target} ${driver} EboHost)
endfunction()
