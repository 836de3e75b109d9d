# The Windows x64 tree, cross-built with cmake/mingw-w64-x86_64.cmake and tested
# under wine. Included by the top-level CMakeLists.txt before any target.

# The module's version resource is compiled by windres (CMAKE_RC_COMPILER).
enable_language(RC)

# No Google Benchmark for MinGW in Debian; the benchmarks are Linux measurements.
set(KH_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# xsimd is header-only: the build machine's copy serves, seen by the cross compiler
# without the rest of /usr/include (whose C library headers are glibc's).
set(kh_host_headers "${CMAKE_BINARY_DIR}/host-headers")
find_path(KH_XSIMD_ROOT NAMES xsimd/xsimd.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KH_XSIMD_ROOT)
  message(FATAL_ERROR "xsimd headers not found in /usr/include (Debian package libxsimd-dev)")
endif()
file(MAKE_DIRECTORY "${kh_host_headers}")
file(CREATE_LINK "${KH_XSIMD_ROOT}/xsimd" "${kh_host_headers}/xsimd" SYMBOLIC)
include_directories(SYSTEM "${kh_host_headers}")

# Test programs run under wine, in a prefix of this tree's own, set up once.
find_program(KH_WINE wine)
if(KH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
elseif(KH_BUILD_TESTS)
  message(WARNING "wine not found (Debian packages wine and wine64): the Windows tree builds no tests")
  set(KH_BUILD_TESTS OFF)  # for this configure only: installing wine brings them back
endif()

# GoogleTest from the sources Debian ships with libgtest-dev, built by this compiler.
if(KH_BUILD_TESTS)
  set(kh_googletest /usr/src/googletest)
  if(NOT EXISTS "${kh_googletest}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${kh_googletest} (Debian package libgtest-dev)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory("${kh_googletest}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # The names FindGTest gives, where the sources do not give them already.
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()
