# Fails when the module carries the truth: it is for tests and measurements, and
# a module that grades with it would be slower and no longer the reference's twin.
# The kernel's own kh_prepare must be listed, or the module's symbols cannot be read.
#
#   cmake -DNM=<nm> -DMODULE=<module file> -P check_not_shipped.cmake
execute_process(COMMAND "${NM}" -C "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
if(NOT listing MATCHES "kh_prepare\\(")
  message(FATAL_ERROR "${MODULE} lists no kh_prepare: its symbols say nothing of what it carries")
endif()
if(listing MATCHES "kh_grade_run_truth|kh_grade_truth|KHRgb<double>")
  message(FATAL_ERROR "${MODULE} carries the truth (the chain over double lanes)")
endif()
