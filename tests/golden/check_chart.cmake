# Draws the chart again and compares it with the committed input.exr, so the
# chart and the program that drew it cannot drift apart.
execute_process(COMMAND "${CHART}" "${WORK}/chart.exr" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "drawing the chart failed (${status})")
endif()
execute_process(COMMAND "${COMPARE}" "${EXPECTED}" "${WORK}/chart.exr" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "input.exr is not what make_chart.cpp draws")
endif()
