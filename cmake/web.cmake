# The browser build (emscripten): the libraries web/deps.sh built from Debian's
# sources sit under QUEN_WEB_DEPS; the header-only ones are the host's own headers,
# linked into that prefix by the same script.
set(QUEN_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "web/deps.sh's install prefix")
if(NOT EXISTS "${QUEN_WEB_DEPS}/.built-v1")
  message(FATAL_ERROR "the browser build's libraries are missing: run web/deps.sh first")
endif()
# Ahead of emscripten's own folders, which hold a stand-in SDL2 that would be fetched.
list(PREPEND CMAKE_FIND_ROOT_PATH "${QUEN_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${QUEN_WEB_DEPS}")
set(SDL2_DIR "${QUEN_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "the SDL2 web/deps.sh built" FORCE)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${QUEN_WEB_DEPS}/include/host")
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt INTERFACE "${QUEN_WEB_DEPS}/include/host")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE "${QUEN_WEB_DEPS}/include/host")
set(STB_FOUND TRUE)
# libc++ here has <experimental/coroutine> only; web/compat gives it its standard name.
add_library(quen_web_compat INTERFACE)
target_include_directories(quen_web_compat SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/web/compat")
target_compile_options(quen_web_compat INTERFACE -Wno-deprecated-experimental-coroutine)
# The game reports bad input by exceptions, which must be caught in a browser too.
target_compile_options(quen_web_compat INTERFACE -fwasm-exceptions)
target_link_options(quen_web_compat INTERFACE -fwasm-exceptions)
# wasm-ld takes whole archives as GNU ld does; CMake does not know it of emscripten.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
