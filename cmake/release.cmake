# The release: one universal bundle with the Windows and the Linux module beside
# one Resources folder, and KestrelHue-<version>.zip holding it with the licence,
# the notices of the libraries built into the modules and a short install note.
# Built by the Windows tree from its own module and the Linux tree's:
#   cmake --build out/win64 --target kh_release
if(NOT KH_LINUX_TREE)
  return()
endif()
set(KH_RELEASE_NAME "KestrelHue-${PROJECT_VERSION}")
set(KH_RELEASE_ARCHIVE "${CMAKE_BINARY_DIR}/${KH_RELEASE_NAME}.zip")
set(KH_LICENSE_FILE "${CMAKE_SOURCE_DIR}/LICENSE" CACHE FILEPATH "The product licence the release archive carries")
set(kh_linux_module "${KH_LINUX_TREE}/KestrelHue.ofx.bundle/Contents/Linux-x86-64/KestrelHue.ofx")
add_custom_command(OUTPUT "${KH_RELEASE_ARCHIVE}"
  COMMAND "${CMAKE_COMMAND}"
          -DNAME=${KH_RELEASE_NAME} -DSTAGE=${CMAKE_BINARY_DIR}/release -DARCHIVE=${KH_RELEASE_ARCHIVE}
          -DWINDOWS_BUNDLE=${KH_BUNDLE_DIR} -DLINUX_BUNDLE=${KH_LINUX_TREE}/KestrelHue.ofx.bundle
          -DLICENSE=${KH_LICENSE_FILE}
          "-DNOTICES=/usr/share/doc/libxsimd-dev/copyright|/usr/share/doc/mingw-w64-x86-64-dev/copyright"
          -P "${CMAKE_SOURCE_DIR}/cmake/assemble_release.cmake"
  DEPENDS KestrelHue kh_stocks kh_bundle_resources "${kh_linux_module}" "${KH_BUNDLE_RESOURCES_DIR}/stocks.bin"
          "${KH_LICENSE_FILE}" "${CMAKE_SOURCE_DIR}/cmake/assemble_release.cmake"
  COMMENT "Assembling ${KH_RELEASE_NAME}.zip"
  VERBATIM)
add_custom_target(kh_release DEPENDS "${KH_RELEASE_ARCHIVE}")
