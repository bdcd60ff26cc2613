# Reruns the generators of committed files and compares what they write with
# what is committed, byte for byte, so that a generator and its files cannot
# drift apart. Each generator is copied into a scratch tree at its place in
# the source tree and run there; it writes beside itself (or into its usual
# folder relative to itself), and every file it wrote must equal the one at
# the same place in the source tree.
#   cmake -DPYTHON=<python3> -DSOURCE=<source tree> -DSCRATCH=<empty folder>
#         -DGENERATORS=<path|path|...> -P regenerated_fixtures.cmake
# (paths relative to the source tree)
string(REPLACE "|" ";" generators "${GENERATORS}")
file(REMOVE_RECURSE "${SCRATCH}")
set(differ "")
foreach(generator IN LISTS generators)
  get_filename_component(dir "${generator}" DIRECTORY)
  set(tree "${SCRATCH}/${generator}.out")
  file(MAKE_DIRECTORY "${tree}/${dir}")
  file(COPY_FILE "${SOURCE}/${generator}" "${tree}/${generator}")
  execute_process(COMMAND "${PYTHON}" "${tree}/${generator}" WORKING_DIRECTORY "${tree}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${generator} failed (${result}):\n${out}${err}")
  endif()
  file(GLOB_RECURSE written RELATIVE "${tree}" LIST_DIRECTORIES false "${tree}/*")
  list(REMOVE_ITEM written "${generator}")
  list(FILTER written EXCLUDE REGEX "(^|/)__pycache__/")
  if(NOT written)
    message(FATAL_ERROR "${generator} wrote no file")
  endif()
  foreach(file IN LISTS written)
    if(NOT EXISTS "${SOURCE}/${file}")
      string(APPEND differ "\n  ${file} (from ${generator}): not committed")
      continue()
    endif()
    file(SHA256 "${tree}/${file}" made)
    file(SHA256 "${SOURCE}/${file}" committed)
    if(NOT made STREQUAL committed)
      string(APPEND differ "\n  ${file} (from ${generator}): other bytes than committed")
    endif()
  endforeach()
  list(LENGTH written count)
  message(STATUS "${generator}: ${count} files compared")
endforeach()
if(differ)
  message(FATAL_ERROR "generated files differ from the committed ones:${differ}\n"
          "rerun the generator in the source tree and commit its output, or mend it")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
