# Fails when a C library's headers are included outside the one folder that wraps it: Tcl/Tk outside
# src/tk, libcurl outside src/net, libpng outside src/ui/picture. Run in script mode:
# cmake -DSRC=<src folder> -P CheckIncludes.cmake
set(rules
  "tk|^#[ \t]*include[ \t]*[<\"](tcl|tk)[A-Za-z]*\\.h[>\"]"
  "net|^#[ \t]*include[ \t]*[<\"]curl/"
  "ui/picture|^#[ \t]*include[ \t]*[<\"]png\\.h[>\"]")
file(GLOB_RECURSE files "${SRC}/*.cpp" "${SRC}/*.hpp" "${SRC}/*.h" "${SRC}/*.cc")
set(faults "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 allowed)
  list(SUBLIST parts 1 -1 pattern_parts)
  string(JOIN "|" pattern ${pattern_parts})
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${SRC}" "${f}")
    if(rel MATCHES "^${allowed}/")
      continue()
    endif()
    file(STRINGS "${f}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      list(APPEND faults "src/${rel}: ${line} (only src/${allowed} may include it)")
    endforeach()
  endforeach()
endforeach()
if(faults)
  string(JOIN "\n" text ${faults})
  message(FATAL_ERROR "C library headers outside their layer:\n${text}")
endif()
message(STATUS "layers clean: ${SRC}")
