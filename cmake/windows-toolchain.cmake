# Cross toolchain for the Windows build: Debian's mingw-w64 (POSIX threading model), libraries from the prefix
# that scripts/windows/deps.sh builds, programs run through wine64.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake -DKR_WINDOWS_PREFIX=<prefix>
# It only says where things are; what the project's own targets need on Windows is in the top-level CMakeLists.txt.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KR_WINDOWS_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KR_WINDOWS_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KR_WINDOWS_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${KR_WINDOWS_HOST}-windres)
set(CMAKE_AR ${KR_WINDOWS_HOST}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${KR_WINDOWS_HOST}-ranlib CACHE FILEPATH "")

# The prefix comes in as a cache variable (try_compile projects see it through the forwarded list).
set(KR_WINDOWS_PREFIX "$ENV{KR_WINDOWS_PREFIX}" CACHE PATH "Prefix holding the Windows builds of the libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KR_WINDOWS_PREFIX)
if(NOT KR_WINDOWS_PREFIX)
  message(FATAL_ERROR "KR_WINDOWS_PREFIX is not set: run scripts/windows/deps.sh and pass the prefix it prints")
endif()

set(CMAKE_FIND_ROOT_PATH ${KR_WINDOWS_PREFIX} /usr/${KR_WINDOWS_HOST})
set(CMAKE_PREFIX_PATH ${KR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the prefix's .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${KR_WINDOWS_PREFIX}/lib/pkgconfig:${KR_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Static libraries wherever the prefix has both kinds.
set(OPENSSL_ROOT_DIR ${KR_WINDOWS_PREFIX})
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(ZLIB_USE_STATIC_LIBS TRUE)
set(ICU_ROOT ${KR_WINDOWS_PREFIX})

# The C and C++ runtimes of the compiler go into the executable, so only the Tcl and Tk DLLs sit beside it.
# (-static: libgcc, libstdc++ and winpthread as archives; the Tcl and Tk import libraries are linked by full path.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Test programs and test discovery run through wine64: in the wine folder beside the prefix (deps.sh makes it),
# quiet, with the prefix's DLLs (Tcl, Tk) on the search path.
find_program(KR_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
get_filename_component(_kr_cache "${KR_WINDOWS_PREFIX}" DIRECTORY)
set(KR_WINEPREFIX "${_kr_cache}/wineprefix" CACHE PATH "Wine folder the test programs run in")
if(KR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEPREFIX=${KR_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      WINEPATH=Z:${KR_WINDOWS_PREFIX}/bin ${KR_WINE64})
endif()
