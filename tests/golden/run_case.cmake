# Renders one golden case through kestrelhue-render and compares it with the
# case's expected picture, or, with BLESS=ON, makes the render the new expected
# picture.
#
#   cmake -DRENDER=<kestrelhue-render> -DCOMPARE=<kh_golden_compare> -DCASE=<case folder>
#         -DWORK=<folder for the render> [-DTHREADS=N] [-DBLESS=ON] -P run_case.cmake
#
# The case folder holds params.txt (a preset file for the renderer) and
# expected.exr. A first line "# frame N" renders at time N (default 0); a first
# line "# input FILE" reads FILE, a picture in the golden folder, instead of
# input.exr; both can share it: "# frame 12, input other.exr". Anything after a
# colon or on later comment lines is commentary.
foreach(var RENDER CASE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(golden "${CASE}" DIRECTORY)
set(params "${CASE}/params.txt")
if(NOT EXISTS "${params}")
  message(FATAL_ERROR "${params} is missing")
endif()

file(STRINGS "${params}" lines LIMIT_COUNT 1)
set(frame 0)
set(input "input.exr")
if(lines MATCHES "^#[ \t]*frame[ \t]+(-?[0-9]+)")
  set(frame "${CMAKE_MATCH_1}")
endif()
if(lines MATCHES "^#[ \t]*(frame[ \t]+-?[0-9]+[ \t]*,[ \t]*)?input[ \t]+([^ \t,:]+)")
  set(input "${CMAKE_MATCH_2}")
endif()

file(MAKE_DIRECTORY "${WORK}")
set(result "${WORK}/result.exr")
file(REMOVE "${result}")
set(command "${RENDER}" "${golden}/${input}" "${result}" --preset "${params}" --frame ${frame})
if(DEFINED THREADS)
  list(APPEND command --threads ${THREADS})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  string(REPLACE ";" " " shown "${command}")
  message(FATAL_ERROR "render failed (${status}): ${shown}")
endif()

if(NOT DEFINED COMPARE)
  message(FATAL_ERROR "run_case.cmake needs -DCOMPARE=...")
endif()
if(BLESS)
  # Keep an expected picture that still matches, so that only the cases whose
  # pixels changed show up in the diff.
  if(EXISTS "${CASE}/expected.exr")
    execute_process(COMMAND "${COMPARE}" "${CASE}/expected.exr" "${result}" RESULT_VARIABLE status
                    OUTPUT_QUIET)
    if(status EQUAL 0)
      message(STATUS "unchanged ${CASE}")
      return()
    endif()
  endif()
  file(COPY_FILE "${result}" "${CASE}/expected.exr")
  message(STATUS "blessed ${CASE}/expected.exr")
  return()
endif()
if(NOT EXISTS "${CASE}/expected.exr")
  message(FATAL_ERROR "${CASE}/expected.exr is missing: bless the case (tests/golden/README.md)")
endif()
execute_process(COMMAND "${COMPARE}" "${CASE}/expected.exr" "${result}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CASE}: the render differs from expected.exr (render kept at ${result})")
endif()
