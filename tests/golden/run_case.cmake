# Renders one golden case through kestrelhue-render and holds the render and the
# case's expected picture to the accuracy rule (tests/kernel/accuracy.h), against
# the truth and the reference that kh_golden_truth grades for the case. With
# BLESS=CHECK the render alone is held to the rule; with BLESS=ON it is, and then
# becomes the new expected picture unless the old one still keeps to the rule.
#
#   cmake -DRENDER=<kestrelhue-render> -DTRUTH=<kh_golden_truth> -DPROBE=<probe bundle>
#         -DSTOCKS=<folder of stocks.bin> -DCASE=<case folder> -DWORK=<folder for the render>
#         [-DTHREADS=N] [-DBLESS=CHECK|ON] -P run_case.cmake
#
# The case folder holds params.txt (a preset file for the renderer) and
# expected.exr. A first line "# frame N" renders at time N (default 0); a first
# line "# input FILE" reads FILE, a picture in the golden folder, instead of
# input.exr; both can share it: "# frame 12, input other.exr". Anything after a
# colon or on later comment lines is commentary.
foreach(var RENDER TRUTH PROBE STOCKS CASE WORK)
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

# The judge: holds each picture it is given to the rule for this case.
set(judge "${TRUTH}" --probe "${PROBE}" --stocks "${STOCKS}" --preset "${params}" --input "${golden}/${input}"
          --frame ${frame})
set(expected "${CASE}/expected.exr")
if(BLESS)
  execute_process(COMMAND ${judge} --render "${result}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CASE}: the render breaks the accuracy rule: refused (render kept at ${result})")
  endif()
  # Keep an expected picture that still keeps to the rule, so that only the cases
  # whose grade changed show up in the diff.
  if(EXISTS "${expected}")
    execute_process(COMMAND ${judge} "${expected}" RESULT_VARIABLE status)
    if(status EQUAL 0)
      message(STATUS "unchanged ${CASE}")
      return()
    endif()
  endif()
  if(BLESS STREQUAL "CHECK")
    message(STATUS "would bless ${expected}")
    return()
  endif()
  file(COPY_FILE "${result}" "${expected}")
  message(STATUS "blessed ${expected}")
  return()
endif()
if(NOT EXISTS "${expected}")
  message(FATAL_ERROR "${expected} is missing: bless the case (tests/golden/README.md)")
endif()
execute_process(COMMAND ${judge} --render "${result}" "${expected}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CASE}: a picture breaks the accuracy rule (render kept at ${result})")
endif()
