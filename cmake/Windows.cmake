# What the Windows build needs beyond CMake's find modules, included by the top-level CMakeLists.txt after its
# find_package calls when building for Windows (cmake/windows-toolchain.cmake, the prefix of
# scripts/windows/deps.sh). Every library but Tcl and Tk is a static archive there, and a static archive does not
# say what it needs: the Windows system libraries and the order of ICU's three libraries are added here.
# Nothing here applies to the Linux build.

# The Windows API as of Windows 10; no min/max macros from windows.h.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX)

# ICU: the headers declare dllimport unless told the libraries are static; i18n needs uc, uc needs the data.
find_library(KR_ICU_DATA_LIBRARY NAMES icudt icudata REQUIRED)
set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${KR_ICU_DATA_LIBRARY} advapi32)
set_property(TARGET ICU::i18n APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::uc)

# OpenSSL's libcrypto, static: sockets, the certificate store API, GDI and user32 (its random seeding) and the
# registry (FindOpenSSL adds only ws2_32 and crypt32).
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 gdi32 advapi32 user32 bcrypt)

# libcurl: its CMake package (found through FindCURL) already says CURL_STATICLIB and its system libraries
# (ws2_32, crypt32, bcrypt, advapi32, winmm); iphlpapi is what curl's IPv6 scope lookups use.
if(TARGET CURL::libcurl)
  get_target_property(_kr_curl_defs CURL::libcurl INTERFACE_COMPILE_DEFINITIONS)
  if(NOT _kr_curl_defs MATCHES "CURL_STATICLIB")
    set_property(TARGET CURL::libcurl APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)
  endif()
  set_property(TARGET CURL::libcurl APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt iphlpapi)
endif()

# cpp-httplib is header only here; the link libraries of its .pc come without what static OpenSSL needs.
if(TARGET PkgConfig::HTTPLIB)
  set_property(TARGET PkgConfig::HTTPLIB APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenSSL::SSL OpenSSL::Crypto ws2_32 crypt32)
endif()

# The Tcl and Tk DLLs and their library scripts, for the program folder and for the tests run under wine.
get_filename_component(_kr_tcl_lib_dir "${TCL_LIBRARY}" DIRECTORY)
get_filename_component(KR_WINDOWS_DLL_DIR "${_kr_tcl_lib_dir}/../bin" ABSOLUTE)
file(GLOB KR_WINDOWS_DLLS "${KR_WINDOWS_DLL_DIR}/tcl8*.dll" "${KR_WINDOWS_DLL_DIR}/tk8*.dll")
if(NOT KR_WINDOWS_DLLS)
  message(FATAL_ERROR "no Tcl/Tk DLLs in ${KR_WINDOWS_DLL_DIR}")
endif()
set(KR_WINDOWS_TCL_SCRIPTS "${_kr_tcl_lib_dir}/tcl8.6")
set(KR_WINDOWS_TCL_MODULES "${_kr_tcl_lib_dir}/tcl8")  # msgcat and the other Tcl modules
set(KR_WINDOWS_TK_SCRIPTS "${_kr_tcl_lib_dir}/tk8.6")
