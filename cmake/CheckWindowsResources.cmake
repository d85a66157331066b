# Fails unless the Windows executable carries its resources: the icon (8 pictures, 16 to 256 pixels, in one
# group), the version information with the project's version, and the manifest with its settings. Reads them
# back with the toolchain's own windres. Run in script mode:
# cmake -DEXE=<kovra_radar.exe> -DWINDRES=<windres> -DVERSION=<x.y.z> -P CheckWindowsResources.cmake
execute_process(COMMAND ${WINDRES} -i ${EXE} -O rc OUTPUT_VARIABLE rc RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres cannot read the resources of ${EXE}: ${err}")
endif()
string(REPLACE "." ", " commas "${VERSION}")
set(expected
  "icon group|\n1 14 "
  "the 256-pixel picture (PNG)|0x474e5089L"
  "file version|FILEVERSION ${commas}, 0\n"
  "product version|PRODUCTVERSION ${commas}, 0\n"
  "version text|VALUE \"ProductVersion\", \"${VERSION}\""
  "product name|VALUE \"ProductName\", \"Kovra Auction Radar\""
  "description|VALUE \"FileDescription\", \""
  "manifest|\n1 24 "
  "as invoker|level=\"\"asInvoker\"\""
  "common controls 6|Microsoft.Windows.Common-Controls\"\" version=\"\"6.0.0.0\"\""
  "Windows 10 and 11|8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"
  "not DPI-aware|>false</dpiAware>"
  "GDI scaling|>true</gdiScaling>")
set(missing "")
foreach(entry IN LISTS expected)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} what)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${entry}" ${from} -1 text)
  string(FIND "${rc}" "${text}" at)
  if(at EQUAL -1)
    list(APPEND missing "${what}")
  endif()
endforeach()
string(REGEX MATCHALL "\n[0-9]+ 3 " icons "${rc}")
list(LENGTH icons icon_count)
if(NOT icon_count EQUAL 8)
  list(APPEND missing "8 icon pictures (found ${icon_count})")
endif()
if(missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "${EXE} lacks: ${missing}")
endif()
