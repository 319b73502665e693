# The browser build with emscripten: WebAssembly with native exceptions and
# tail calls (coroutines hand over with them), and stand-ins for what the
# desktop build takes from Debian's libraries. The header-only ones (glm,
# nlohmann-json, stb, fmt in its header-only form) are the same headers,
# seen through a folder that holds only them, so that the host's C library
# stays out of sight.
set(BRAMBLEWICK_WEB ON)
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -mtail-call)

set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(library IN ITEMS glm nlohmann stb fmt)
  if(NOT EXISTS "/usr/include/${library}")
    message(FATAL_ERROR "/usr/include/${library} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${library}" "${host_headers}/${library}" SYMBOLIC)
endforeach()
add_compile_options("SHELL:-isystem ${host_headers}")

add_library(web_fmt INTERFACE)
# No locale behind fmt: the game formats no number by locale, and the
# module is smaller by all of the C++ library's facets.
target_compile_definitions(web_fmt INTERFACE FMT_HEADER_ONLY=1 "FMT_STATIC_THOUSANDS_SEPARATOR=','")
add_library(fmt::fmt ALIAS web_fmt)

# stb's functions, compiled here where the desktop links Debian's library.
add_library(web_stb STATIC "${PROJECT_SOURCE_DIR}/engine/platform/web/StbFunctions.cpp")
add_library(PkgConfig::STB ALIAS web_stb)
include(cmake/Recast.cmake)
