# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix thread model),
# linked statically so that each .exe runs alone, and runs what it builds under Wine.
# Libraries are looked for only in the prefix that build-windows.sh fills.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The Windows build folder; TARVEK_WINDOWS_DIR moves it.
if(DEFINED ENV{TARVEK_WINDOWS_DIR})
  set(TARVEK_WINDOWS_DIR "$ENV{TARVEK_WINDOWS_DIR}")
else()
  get_filename_component(TARVEK_WINDOWS_DIR "${CMAKE_CURRENT_LIST_DIR}/../build-windows" ABSOLUTE)
endif()
set(TARVEK_WINDOWS_PREFIX "${TARVEK_WINDOWS_DIR}/deps/prefix")

# Headers, libraries and package files come from the MinGW sysroot and the prefix
# only, never from the host's /usr: a glibc header would compile and then fail.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${TARVEK_WINDOWS_PREFIX}")
set(CMAKE_PREFIX_PATH "${TARVEK_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${TARVEK_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Header-only libraries (fast_float) are included without a package of their own.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${TARVEK_WINDOWS_PREFIX}/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${TARVEK_WINDOWS_PREFIX}/include")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine, with a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh" "${TARVEK_WINDOWS_DIR}/wine")
