# Compiles header_in_c.c with each C compiler given, as C99 and as C11, with
# every warning an error; compilers for 32-bit x86 also with the stdcall
# default convention (-mrtd), which the header's calling-convention macro
# must override.
#   -DCOMPILERS=cc1|cc2  -DX86_32_COMPILERS=cc3  -DINCLUDE=dir  -DSOURCE=file
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" compilers "${COMPILERS}")
string(REPLACE "|" ";" x86_32_compilers "${X86_32_COMPILERS}")
set(failed "")
foreach(compiler IN LISTS compilers x86_32_compilers)
  set(conventions "default")
  if(compiler IN_LIST x86_32_compilers)
    list(APPEND conventions "-mrtd")
  endif()
  foreach(standard c99 c11)
    foreach(convention IN LISTS conventions)
      set(flags -std=${standard} -Wall -Wextra -pedantic -Werror -fsyntax-only)
      if(NOT convention STREQUAL "default")
        list(APPEND flags ${convention})
      endif()
      execute_process(COMMAND ${compiler} ${flags} -I${INCLUDE} ${SOURCE}
                      RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE errors)
      if(result EQUAL 0)
        message(STATUS "ok: ${compiler} ${flags}")
      else()
        message(SEND_ERROR "${compiler} ${flags}:\n${errors}")
      endif()
    endforeach()
  endforeach()
endforeach()
