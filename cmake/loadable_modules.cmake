# A module a host loads by path (a driver module, or the reference host's
# module): a bare name with the platform's suffix, only what the sources
# export visible, and on Windows the GCC and C++ run-times linked statically,
# so that it imports only system DLLs.
function(ebodriv_loadable_module name)
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".dll")
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
  endif()
endfunction()

# A driver module target: the core with the module's face (the exports of
# src/module/ and the platform's load/unload notifications), named and linked
# as a host loads it, exporting what its export list names and nothing else.
#
#   ebodriv_driver_module(NAME EXPORTS <def file> VERSION_SCRIPT <map file>
#                         [SOURCES <more sources>...])
#
# EXPORTS is the Windows export list (.def), VERSION_SCRIPT the Linux one. On
# Linux every reference is resolved at link time, except in a Clang sanitizer
# build, where the sanitizer run-time comes with the executable that loads the
# module (GCC links it into the module).
function(ebodriv_driver_module name)
  cmake_parse_arguments(M "" "EXPORTS;VERSION_SCRIPT" "SOURCES" ${ARGN})
  file(GLOB face CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/module/*.cpp)
  if(WIN32)
    list(APPEND face ${PROJECT_SOURCE_DIR}/src/platform/module_entry_win32.cpp ${M_EXPORTS})
  else()
    list(APPEND face ${PROJECT_SOURCE_DIR}/src/platform/module_entry_posix.cpp)
  endif()
  add_library(${name} MODULE ${face} ${M_SOURCES})
  target_link_libraries(${name} PRIVATE ebodriv_core)
  ebodriv_loadable_module(${name})
  if(NOT WIN32)
    target_link_options(${name} PRIVATE "-Wl,--version-script=${M_VERSION_SCRIPT}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${M_VERSION_SCRIPT})
    if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()
