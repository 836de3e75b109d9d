# Assembles the universal bundle and zips it (see cmake/release.cmake):
#   cmake -DNAME=KestrelHue-<version> -DSTAGE=<folder> -DARCHIVE=<zip> -DWINDOWS_BUNDLE=<bundle>
#         -DLINUX_BUNDLE=<bundle> -DLICENSE=<file> -DNOTICES=<file|file...> -P assemble_release.cmake
foreach(var NAME STAGE ARCHIVE WINDOWS_BUNDLE LINUX_BUNDLE LICENSE NOTICES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble_release.cmake needs -D${var}=...")
  endif()
endforeach()
set(windows_module "${WINDOWS_BUNDLE}/Contents/Win64/KestrelHue.ofx")
set(linux_module "${LINUX_BUNDLE}/Contents/Linux-x86-64/KestrelHue.ofx")
foreach(file "${windows_module}" "${linux_module}" "${LICENSE}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing")
  endif()
endforeach()

# One Resources folder serves both modules: the two trees must have made the same one.
file(GLOB resources RELATIVE "${WINDOWS_BUNDLE}/Contents/Resources" "${WINDOWS_BUNDLE}/Contents/Resources/*")
file(GLOB linux_resources RELATIVE "${LINUX_BUNDLE}/Contents/Resources" "${LINUX_BUNDLE}/Contents/Resources/*")
list(SORT resources)
list(SORT linux_resources)
if(NOT resources STREQUAL linux_resources)
  message(FATAL_ERROR "the trees' Resources hold different files: ${resources} and ${linux_resources}")
endif()
foreach(file IN LISTS resources)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WINDOWS_BUNDLE}/Contents/Resources/${file}"
                          "${LINUX_BUNDLE}/Contents/Resources/${file}" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "Resources/${file} differs between the Windows and the Linux tree")
  endif()
endforeach()

set(top "${STAGE}/${NAME}")
set(bundle "${top}/KestrelHue.ofx.bundle")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${bundle}/Contents/Win64" "${bundle}/Contents/Linux-x86-64" "${top}/licenses")
file(COPY "${windows_module}" DESTINATION "${bundle}/Contents/Win64")
file(COPY "${linux_module}" DESTINATION "${bundle}/Contents/Linux-x86-64")
file(COPY "${WINDOWS_BUNDLE}/Contents/Resources" DESTINATION "${bundle}/Contents")
file(COPY_FILE "${LICENSE}" "${top}/LICENSE.txt")

# The libraries compiled into the modules: xsimd (both), and MinGW-w64's runtime
# and winpthreads (Windows). GCC's runtime libraries need no notice.
string(REPLACE "|" ";" notices "${NOTICES}")
set(notice_names xsimd.txt mingw-w64-runtime.txt)
foreach(file name IN ZIP_LISTS notices notice_names)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: the release must carry the notice of every library built in")
  endif()
  file(COPY_FILE "${file}" "${top}/licenses/${name}")
endforeach()

string(REGEX REPLACE "^KestrelHue-" "" version "${NAME}")
file(WRITE "${top}/INSTALL.txt" "KestrelHue ${version}, OpenFX plug-in for Windows x64 and Linux x86-64

Copy the folder KestrelHue.ofx.bundle, as it is, into your system's OpenFX
plug-in folder, then restart the host application:

  Windows:  C:\\Program Files\\Common Files\\OFX\\Plugins
  Linux:    /usr/OFX/Plugins

The one bundle holds both modules (Contents/Win64 and Contents/Linux-x86-64)
and the film-stock tables they share (Contents/Resources). Hosts also search
the folders listed in the environment variable OFX_PLUGIN_PATH.

LICENSE.txt is the licence of KestrelHue, the BSD 3-Clause licence; licenses/
holds the notices of the libraries built into the modules.
")

file(REMOVE "${ARCHIVE}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip "${NAME}"
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${ARCHIVE}")
endif()
message(STATUS "wrote ${ARCHIVE}")
