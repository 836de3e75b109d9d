# Fails unless the module imports from Windows' own DLLs only (no MinGW runtime:
# libstdc++-6, libgcc_s_seh-1, libwinpthread-1 are not on a user's machine), shows
# its about box through MessageBoxW, exports exactly the two OpenFX entry points
# and moves no wide vector with an aligned move.
#
#   cmake -DOBJDUMP=<objdump for PE files> -DMODULE=<KestrelHue.ofx>
#         [-DWINDRES=<windres> -DVERSION=<project version>] -P check_module.cmake
#
# With windres, the module's version resource is read back too: the product, its
# version and a description, as Explorer and hosts' plug-in lists show them.
execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${MODULE}")
endif()

# Windows system DLLs a module of ours may import; anything else needs a reason.
set(system KERNEL32.dll USER32.dll msvcrt.dll ADVAPI32.dll ntdll.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
if(NOT imports)
  message(FATAL_ERROR "no import table found in ${MODULE}")
endif()
set(foreign)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  message(STATUS "imports ${dll}")
  list(FIND system "${dll}" at)
  if(at EQUAL -1)
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${MODULE} imports DLLs that are not Windows' own: ${foreign}")
endif()

# The about box: MessageBoxW of USER32, behind the seam the tests capture.
string(FIND "${listing}" "DLL Name: USER32.dll" at)
set(user32 "")
if(NOT at EQUAL -1)
  string(SUBSTRING "${listing}" ${at} -1 user32)
  string(FIND "${user32}" "\n\n" end)
  string(SUBSTRING "${user32}" 0 ${end} user32)
endif()
if(NOT user32 MATCHES "[ \t]MessageBoxW\n|[ \t]MessageBoxW$")
  message(FATAL_ERROR "${MODULE} does not import MessageBoxW from USER32.dll")
endif()

# The name table of the export directory: "[   0] Name" lines after its heading.
string(FIND "${listing}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no export name table found in ${MODULE}")
endif()
string(SUBSTRING "${listing}" ${at} -1 table)
string(REGEX MATCH "Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)+)" table "${table}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" names "${CMAKE_MATCH_1}")
list(TRANSFORM names REPLACE "^\\[ *[0-9]+\\] " "")
list(SORT names)
message(STATUS "exports ${names}")
if(NOT names STREQUAL "OfxGetNumberOfPlugins;OfxGetPlugin")
  message(FATAL_ERROR "${MODULE} exports ${names}, not OfxGetNumberOfPlugins and OfxGetPlugin alone")
endif()

# Win64 keeps the stack aligned to 16 bytes only: an aligned move of a 32- or
# 64-byte vector to or from memory may fault on a spill slot. The toolchain has
# the assembler write them all as unaligned moves; none may be left.
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${MODULE}"
                COMMAND grep -E "vmov(aps|apd|dqa|dqa32|dqa64)[ \t].*(%[yz]mm[0-9]+.*\\(|\\(.*%[yz]mm[0-9]+)"
                OUTPUT_VARIABLE aligned RESULT_VARIABLE status)
if(aligned)
  string(SUBSTRING "${aligned}" 0 600 shown)
  message(FATAL_ERROR "${MODULE} moves wide vectors with aligned moves (built without -muse-unaligned-vector-move?):\n${shown}")
endif()
message(STATUS "no aligned 32- or 64-byte vector moves to or from memory")

if(NOT WINDRES)
  return()
endif()
execute_process(COMMAND "${WINDRES}" -i "${MODULE}" -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} could not read the resources of ${MODULE}")
endif()
# Four numbers, as many as the version has and 0 for the rest: "2.2" is 2, 2, 0, 0.
string(REPLACE "." ", " numbers "${VERSION}")
string(REGEX MATCHALL "," commas "${numbers}")
list(LENGTH commas n)
while(n LESS 3)
  string(APPEND numbers ", 0")
  math(EXPR n "${n} + 1")
endwhile()
foreach(expected "VALUE \"ProductName\", \"KestrelHue\"" "VALUE \"ProductVersion\", \"${VERSION}\""
                 "VALUE \"FileVersion\", \"${VERSION}\""
                 "VALUE \"FileDescription\", \"KestrelHue colour-grading effect for OpenFX hosts\""
                 "VALUE \"CompanyName\", \"The KestrelHue authors\"" "FILEVERSION ${numbers}"
                 "PRODUCTVERSION ${numbers}")
  string(REPLACE " " "[ \t]*" pattern "${expected}")
  if(NOT resources MATCHES "${pattern}")
    message(FATAL_ERROR "the version resource of ${MODULE} lacks ${expected}:\n${resources}")
  endif()
endforeach()
message(STATUS "version resource: KestrelHue ${VERSION}")
