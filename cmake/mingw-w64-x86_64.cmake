# Cross build of the Windows x64 module with Debian's MinGW-w64:
#   cmake -S . -B out/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix-threads compiler, because std::thread and std::mutex need winpthread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KH_MINGW_TRIPLE}-windres)

# Libraries and headers from the MinGW sysroot only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go inside every binary: a user's machine has
# none of MinGW's runtime DLLs, and the module must import system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Win64 GCC aligns the stack to 16 bytes only, yet spills 32- and 64-byte vectors
# with aligned moves (GCC bug 54412): AVX2 and AVX-512 code would fault on the
# first spill. The assembler writes every aligned vector move as an unaligned
# one, which costs nothing on aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
