# Cross build for 32-bit Windows with MinGW-w64 (i686, POSIX threads model so
# that std::thread and std::mutex are available). Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(EBODRIV_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${EBODRIV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EBODRIV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${EBODRIV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${EBODRIV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles are computed in SSE2 registers, not in the x87 unit's 80-bit ones, so
# every intermediate result is rounded to double exactly as on the other
# targets and equal computations compare equal (channel extents, no-value
# matching). Every processor that runs a supported Windows has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The GCC and C++ run-times (and winpthreads) are linked in statically, so the
# module and the test programs import only Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(EBODRIV_WINE wine)
if(EBODRIV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${EBODRIV_WINE})
endif()
