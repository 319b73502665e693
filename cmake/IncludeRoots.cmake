# Gives `target` an include root of its own that holds links to the headers
# of <layer>/<folder>/*.h for each folder named (a folder's subfolders are
# other libraries), and the shared flags. A file then sees its own headers
# and those of the libraries it links (PUBLIC where its headers need them):
# including anything else fails to compile.
function(expose_headers target layer)
  set(root "${CMAKE_CURRENT_BINARY_DIR}/include/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(folder IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
    file(MAKE_DIRECTORY "${root}/${layer}/${folder}")
    foreach(header IN LISTS headers)
      file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${root}/${layer}/${header}" SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
    target_link_libraries(${target} PRIVATE bramblewick_options)
  endif()
endfunction()
