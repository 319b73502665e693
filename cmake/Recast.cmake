# Recast, Detour, DetourCrowd and DetourTileCache for the browser build,
# from Debian's source package (the one the desktop's librecast-dev is built
# from), at the version cmake/recastnavigation.pin names:
# scripts/fetch-recast-source.sh fetches it into build/sources, and here its
# tarball's SHA-256 is checked before it is unpacked into this build's folder
# and built with its own CMake files. The navigation code includes them as
# the desktop does, <recastnavigation/...>.
set(pin "${PROJECT_SOURCE_DIR}/cmake/recastnavigation.pin")
file(STRINGS "${pin}" pin_lines REGEX "^RECAST_[A-Z0-9]+=")
foreach(line IN LISTS pin_lines)
  string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" _ "${line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

set(BRAMBLEWICK_SOURCES_DIR "${PROJECT_SOURCE_DIR}/build/sources" CACHE PATH
  "Where scripts/fetch-recast-source.sh keeps the source packages the web build compiles")
set(tarball "${BRAMBLEWICK_SOURCES_DIR}/${RECAST_TARBALL}")
set(dsc "${BRAMBLEWICK_SOURCES_DIR}/${RECAST_PACKAGE}_${RECAST_VERSION}.dsc")
foreach(file IN ITEMS "${tarball}" "${dsc}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: run scripts/install-web-deps.sh "
      "(it fetches Debian's source of ${RECAST_PACKAGE} ${RECAST_VERSION})")
  endif()
endforeach()
file(SHA256 "${tarball}" found)
if(NOT found STREQUAL RECAST_SHA256)
  message(FATAL_ERROR "${tarball} has SHA-256 ${found}, not the ${RECAST_SHA256} that "
    "${pin} pins: scripts/install-web-deps.sh fetches it again")
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${pin}" "${tarball}")

# Unpacked once a tarball: dpkg-source checks the package's files against
# its .dsc and lays Debian's changes over the upstream tree.
set(recast_source "${CMAKE_BINARY_DIR}/recastnavigation")
set(stamp "${recast_source}.sha256")
set(unpacked "")
if(EXISTS "${stamp}")
  file(READ "${stamp}" unpacked)
endif()
if(NOT unpacked STREQUAL RECAST_SHA256 OR NOT EXISTS "${recast_source}/Detour/CMakeLists.txt")
  find_program(BRAMBLEWICK_DPKG_SOURCE dpkg-source NO_CMAKE_FIND_ROOT_PATH)
  if(NOT BRAMBLEWICK_DPKG_SOURCE)
    message(FATAL_ERROR "dpkg-source is missing: run scripts/install-web-deps.sh")
  endif()
  file(REMOVE_RECURSE "${recast_source}" "${stamp}")
  execute_process(
    COMMAND "${BRAMBLEWICK_DPKG_SOURCE}" -x "${dsc}" "${recast_source}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "dpkg-source could not unpack ${dsc}:\n${said}")
  endif()
  file(WRITE "${stamp}" "${RECAST_SHA256}")
endif()

# Built with upstream's CMake files, as Debian builds them, small: the
# navigation is a fair part of the module a first visit downloads.
set(SOVERSION 1)
set(VERSION 1.0.0)
include(GNUInstallDirs)
set(recast_headers "${CMAKE_BINARY_DIR}/recast-headers")
file(MAKE_DIRECTORY "${recast_headers}/recastnavigation")
foreach(library IN ITEMS Detour DetourCrowd DetourTileCache Recast)
  add_subdirectory("${recast_source}/${library}" "${CMAKE_BINARY_DIR}/recast/${library}"
    EXCLUDE_FROM_ALL)
  target_compile_options(${library} PRIVATE -Oz)
  file(GLOB headers "${recast_source}/${library}/Include/*.h")
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${recast_headers}/recastnavigation/${name}" SYMBOLIC)
  endforeach()
  target_include_directories(${library} SYSTEM INTERFACE "${recast_headers}")
endforeach()
