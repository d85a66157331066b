# kr_embed_files(<target> <namespace> FILES a.png b.png ...)
# Turns binary files into a generated C++ source holding their bytes as Base64 text, reachable as
# std::string_view <namespace>::<file stem>_base64(), and adds it to <target>.
function(kr_embed_files target ns)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  set(out_hpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.hpp)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_hpp}
    COMMAND ${CMAKE_COMMAND} -DNS=${ns} -DOUT_CPP=${out_cpp} -DOUT_HPP=${out_hpp}
            "-DFILES=${ARG_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake
    DEPENDS ${ARG_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake
    COMMENT "Embedding pictures for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out_cpp})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
