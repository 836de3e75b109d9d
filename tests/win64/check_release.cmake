# Builds the release archive, unpacks it into a folder named outside ASCII and
# checks what a user gets: one bundle with both modules as built and one
# Resources folder, which each module's platform loads, describes the same and
# renders a film stock from; the licence, the library notices and the install
# note with the two standard OpenFX folders.
#
#   cmake -DBUILD_DIR=<Windows tree> -DARCHIVE=<zip> -DNAME=KestrelHue-<version> -DWORK=<folder>
#         <the -D settings of compare.cmake but MODE> -P check_release.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target kh_release RESULT_VARIABLE status
                OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT EXISTS "${ARCHIVE}")
  message(FATAL_ERROR "building the target kh_release failed")
endif()
# Unpacked where a user might: in a folder whose name is not ASCII.
set(unpacked "${WORK}/Ωmega – 色彩")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ARCHIVE}" WORKING_DIRECTORY "${unpacked}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ARCHIVE}")
endif()

set(top "${unpacked}/${NAME}")
set(bundle "${top}/KestrelHue.ofx.bundle")
file(GLOB_RECURSE entries RELATIVE "${top}" "${top}/*")
list(SORT entries)
set(expected INSTALL.txt KestrelHue.ofx.bundle/Contents/Linux-x86-64/KestrelHue.ofx
    KestrelHue.ofx.bundle/Contents/Resources/KestrelHue-logo.png KestrelHue.ofx.bundle/Contents/Resources/stocks.bin
    KestrelHue.ofx.bundle/Contents/Win64/KestrelHue.ofx LICENSE.txt licenses/mingw-w64-runtime.txt licenses/xsimd.txt)
if(NOT entries STREQUAL expected)
  string(REPLACE ";" "\n  " shown "${entries}")
  message(FATAL_ERROR "${ARCHIVE} holds, under ${NAME}/:\n  ${shown}")
endif()
foreach(pair "Win64|${WINDOWS_BUNDLE}" "Linux-x86-64|${LINUX_BUNDLE}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 arch)
  list(GET pair 1 built)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${bundle}/Contents/${arch}/KestrelHue.ofx"
                          "${built}/Contents/${arch}/KestrelHue.ofx" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the archive's ${arch} module is not the one built")
  endif()
endforeach()
file(READ "${top}/INSTALL.txt" note)
foreach(folder "C:\\Program Files\\Common Files\\OFX\\Plugins" "/usr/OFX/Plugins")
  string(FIND "${note}" "${folder}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "INSTALL.txt does not name ${folder}")
  endif()
endforeach()

# The licence is the BSD 3-Clause licence of the KestrelHue authors, and the note says so.
file(READ "${top}/LICENSE.txt" licence)
foreach(words "BSD 3-Clause License" "Copyright (c) 2026, The KestrelHue authors"
              "Redistribution and use in source and binary forms, with or without"
              "Neither the name of the copyright holder nor the names of its")
  string(FIND "${licence}" "${words}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "LICENSE.txt lacks \"${words}\"")
  endif()
endforeach()
string(FIND "${note}" "the BSD 3-Clause licence" at)
if(at EQUAL -1)
  message(FATAL_ERROR "INSTALL.txt does not name the BSD 3-Clause licence")
endif()

# Both platforms load the unpacked bundle, find its Resources and describe the same.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND "${LINUX_RENDER}" describe "${bundle}" "${WORK}/linux.txt" RESULT_VARIABLE linux_status)
execute_process(COMMAND ${emulator} "${WINDOWS_RENDER}" describe "${bundle}" "${WORK}/windows.txt"
                RESULT_VARIABLE windows_status)
if(NOT linux_status EQUAL 0 OR NOT windows_status EQUAL 0)
  message(FATAL_ERROR "the unpacked bundle did not load (Linux: ${linux_status}, Windows: ${windows_status})")
endif()
file(READ "${WORK}/linux.txt" linux)
file(READ "${WORK}/windows.txt" windows)
if(NOT linux STREQUAL windows)
  message(FATAL_ERROR "the unpacked bundle describes itself differently on the two platforms")
endif()
# A film stock: the render needs stocks.bin from the bundle's one Resources folder.
set(settings "${CMAKE_CURRENT_LIST_DIR}/../golden/0007-stock-250d-2383/params.txt")
execute_process(COMMAND "${LINUX_RENDER}" chart "${WORK}/chart.raw")
foreach(side linux windows)
  if(side STREQUAL "linux")
    set(runner "${LINUX_RENDER}")
  else()
    set(runner ${emulator} "${WINDOWS_RENDER}")
  endif()
  execute_process(COMMAND ${runner} render "${bundle}" "${WORK}/chart.raw" "${settings}" "${WORK}/${side}.raw"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the unpacked bundle did not render a film stock on ${side}: its Resources were not found")
  endif()
endforeach()
execute_process(COMMAND "${LINUX_RENDER}" compare "${WORK}/linux.raw" "${WORK}/windows.raw" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the unpacked bundle renders differently on the two platforms")
endif()
