# GoogleTest for a cross build: the system package ships the sources, which are
# built here with the cross compiler (the packaged libraries are for the build
# machine). Provides the same GTest::gtest and GTest::gtest_main targets as
# find_package(GTest).
set(EBODRIV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources built with the cross compiler")
if(NOT EXISTS ${EBODRIV_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${EBODRIV_GOOGLETEST_SOURCE_DIR} "
                      "(install the googletest package, see scripts/bootstrap)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${EBODRIV_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest is not held to our warning level.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
