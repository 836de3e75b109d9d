# Fails when an object of the fast path defines a weak function that does not
# belong to its own instruction set. The linker keeps one copy of each weak
# function for the whole module, and it could keep this one for the scalar code
# too: instructions the CPU may lack, run where no check chose them.
#
#   cmake -DNM=<nm> -DOBJECT=<object file> -DARCH=<xsimd architecture> -P check_symbols.cmake
execute_process(COMMAND "${NM}" -C --defined-only "${OBJECT}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${OBJECT}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(shared)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ W (.*)$")
    string(FIND "${CMAKE_MATCH_1}" "${ARCH}" at)
    if(at EQUAL -1)
      list(APPEND shared "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(shared)
  string(REPLACE ";" "\n  " shown "${shared}")
  message(FATAL_ERROR "${OBJECT} defines weak functions outside ${ARCH}:\n  ${shown}")
endif()
