# Cross toolchain: Debian's mingw-w64 for 32-bit Windows (package
# g++-mingw-w64-i686). Use with
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#
# The posix thread model gives the full C++ threading library (std::mutex,
# std::call_once, which GoogleTest and the standard library may use). Its
# runtime, winpthread, is linked statically together with libgcc and
# libstdc++ so that torvel.exe, Tollex.dll and the tests need no DLL besides
# the system ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TOLLEX_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TOLLEX_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TOLLEX_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TOLLEX_MINGW_PREFIX}-windres)
find_program(CMAKE_AR NAMES ${TOLLEX_MINGW_PREFIX}-gcc-ar-posix ${TOLLEX_MINGW_PREFIX}-ar)
find_program(CMAKE_RANLIB NAMES ${TOLLEX_MINGW_PREFIX}-gcc-ranlib-posix ${TOLLEX_MINGW_PREFIX}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLLEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static except the Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test executables run through Wine when ctest drives them.
find_program(TOLLEX_WINE NAMES wine)
if(TOLLEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLLEX_WINE})
endif()
