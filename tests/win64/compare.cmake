# One comparison of the Windows module (under wine) with the Linux module.
#
#   cmake -DLINUX_RENDER=<Linux kh_raw_render> -DLINUX_BUNDLE=<Linux tree's bundle>
#         -DWINDOWS_RENDER=<kh_raw_render.exe> -DWINDOWS_BUNDLE=<Windows tree's bundle>
#         -DEMULATOR=<wine runner, '|' between its words> -DWORK=<folder>
#         -DMODE=describe | -DMODE=render -DSETTINGS=<params.txt or "everything"> [-DTARGET=<fast-path target>]
#         -P compare.cmake
#
# describe: both descriptions, every property, must be the same text.
# render: the golden chart, drawn by the Linux side, graded by both modules with
# the same settings; every value within 1e-4 x max(1, |Linux value|).
foreach(var LINUX_RENDER LINUX_BUNDLE WINDOWS_RENDER WINDOWS_BUNDLE EMULATOR WORK MODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare.cmake needs -D${var}=...")
  endif()
endforeach()
foreach(file "${LINUX_RENDER}" "${LINUX_BUNDLE}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: build the Linux tree that KH_LINUX_TREE names first")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(out)
    message(STATUS "${what}: ${out}")
  endif()
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "${what} failed (${status}): ${shown}\n${err}")
  endif()
endfunction()

if(MODE STREQUAL "describe")
  run("Linux description" "${LINUX_RENDER}" describe "${LINUX_BUNDLE}" "${WORK}/linux.txt")
  run("Windows description" ${emulator} "${WINDOWS_RENDER}" describe "${WINDOWS_BUNDLE}" "${WORK}/windows.txt")
  file(READ "${WORK}/linux.txt" linux)
  file(READ "${WORK}/windows.txt" windows)
  string(LENGTH "${linux}" size)
  if(size LESS 10000)
    message(FATAL_ERROR "the Linux description is only ${size} characters: ${WORK}/linux.txt")
  endif()
  if(NOT linux STREQUAL windows)
    execute_process(COMMAND diff "${WORK}/linux.txt" "${WORK}/windows.txt" OUTPUT_VARIABLE shown)
    message(FATAL_ERROR "the modules describe themselves differently:\n${shown}")
  endif()
  message(STATUS "identical descriptions, ${size} characters")
  return()
endif()

if(NOT MODE STREQUAL "render" OR NOT DEFINED SETTINGS)
  message(FATAL_ERROR "compare.cmake: MODE is describe or render (with SETTINGS)")
endif()
set(environment)
if(DEFINED TARGET)
  set(environment ${CMAKE_COMMAND} -E env KH_TARGET=${TARGET})
endif()
run("chart" "${LINUX_RENDER}" chart "${WORK}/chart.raw")
run("Linux render" ${environment} "${LINUX_RENDER}" render "${LINUX_BUNDLE}" "${WORK}/chart.raw" "${SETTINGS}"
    "${WORK}/linux.raw")
run("Windows render" ${environment} ${emulator} "${WINDOWS_RENDER}" render "${WINDOWS_BUNDLE}" "${WORK}/chart.raw"
    "${SETTINGS}" "${WORK}/windows.raw")
run("comparison" "${LINUX_RENDER}" compare "${WORK}/linux.raw" "${WORK}/windows.raw")
