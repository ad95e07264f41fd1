# A library lets its users include its own headers, by their path from the source root
# ("catalogue/location_table.h"), and no other part of the source tree: its include folder
# in the build tree holds one symbolic link, named like its folder, to that folder alone.
function(tolvarn_expose_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
