# The desktop host: its GTK-free core (also linked into the native tests), the
# WebKitGTK shell, and two executables: `qwib` embedding the web build's dist/ and
# `qwib-host-fixture` embedding the host tests' fixture pages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QWIB_BROTLI_DEC REQUIRED IMPORTED_TARGET libbrotlidec)

file(GLOB QWIB_HOST_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/main/*.cpp
  ${CMAKE_SOURCE_DIR}/src/app_context/*.cpp
  ${CMAKE_SOURCE_DIR}/src/desktop_window/*.cpp
  ${CMAKE_SOURCE_DIR}/src/save_export/*.cpp
  ${CMAKE_SOURCE_DIR}/src/steam_requests/*.cpp)
list(REMOVE_ITEM QWIB_HOST_CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/main/main.cpp)
add_library(qwib_host_core STATIC ${QWIB_HOST_CORE_SOURCES})
# The desktop program ships from this tree: its own code keeps -O2 (the tree's level is the tests').
target_compile_options(qwib_host_core PRIVATE -O2)
target_link_libraries(qwib_host_core PUBLIC qwib_game PkgConfig::QWIB_BROTLI_DEC Threads::Threads)

# The page-file tests compress their own small table.
pkg_check_modules(QWIB_HOST_BROTLI_ENC REQUIRED IMPORTED_TARGET libbrotlienc)
target_link_libraries(qwib_test_deps INTERFACE qwib_host_core qwib_embed_scan PkgConfig::QWIB_HOST_BROTLI_ENC)

set(QWIB_STEAM_APP_ID 0 CACHE STRING "The built-in Steam app id (the store app id of a release)")

pkg_check_modules(QWIB_WEBKIT QUIET IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 libsoup-3.0)
if(NOT QWIB_WEB_DIST OR NOT QWIB_WEBKIT_FOUND OR NOT TARGET qwib-embed)
  message(STATUS "desktop host not built (needs QWIB_WEB_DIST, webkit2gtk-4.1 and libbrotlienc)")
  return()
endif()
if(NOT EXISTS ${QWIB_WEB_DIST}/index.html)
  message(STATUS "desktop host not built: ${QWIB_WEB_DIST} holds no index.html (build the web tree first)")
  return()
endif()

file(GLOB QWIB_HOST_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/webview/*.cpp)
add_library(qwib_host_shell STATIC ${QWIB_HOST_SHELL_SOURCES})
target_compile_options(qwib_host_shell PRIVATE -O2)
target_link_libraries(qwib_host_shell PUBLIC qwib_host_core qwib_game PkgConfig::QWIB_WEBKIT)

# One host executable over page directories: each argument after the name is
# DIR or DIR=PREFIX (served under /PREFIX/); later ones replace earlier files.
function(qwib_host_executable name)
  set(gen ${CMAKE_BINARY_DIR}/embed/${name})
  file(MAKE_DIRECTORY ${gen})
  set(files)
  foreach(root ${ARGN})
    string(REGEX REPLACE "=.*$" "" dir "${root}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*)
    list(APPEND files ${found})
  endforeach()
  add_custom_command(
    OUTPUT ${gen}/embedded_page.cpp ${gen}/embedded_page.bin
    COMMAND qwib-embed ${ARGN} ${gen}/embedded_page.cpp ${gen}/embedded_page.bin
    DEPENDS qwib-embed ${files}
    COMMENT "Embedding the page into ${name}")
  set_source_files_properties(${gen}/embedded_page.cpp PROPERTIES OBJECT_DEPENDS ${gen}/embedded_page.bin)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/src/main/main.cpp ${gen}/embedded_page.cpp)
  target_link_libraries(${name} PRIVATE qwib_host_shell)
  target_compile_options(${name} PRIVATE -O2)
  target_compile_definitions(${name} PRIVATE QWIB_STEAM_APP_ID=${QWIB_STEAM_APP_ID}u)
endfunction()

qwib_host_executable(qwib ${QWIB_WEB_DIST})
# The audio page plays the game's own sounds.
qwib_host_executable(qwib-host-fixture ${CMAKE_SOURCE_DIR}/tests/host/fixture_dist ${QWIB_WEB_DIST}/assets/sounds=sounds)
target_compile_definitions(qwib-host-fixture PRIVATE QWIB_HOST_FIXTURE=1)

# The render fixture of the browser tests in the host's web view, for the same scenes
# drawn by WebKitGTK (its page replaces the fixture's Chromium page).
set(QWIB_RENDER_FIXTURE_DIR ${QWIB_WEB_DIST}/../e2e/render)
if(EXISTS ${QWIB_RENDER_FIXTURE_DIR}/qwib_render_fixture.js)
  qwib_host_executable(qwib-host-render ${QWIB_RENDER_FIXTURE_DIR} ${CMAKE_SOURCE_DIR}/tests/host/render_dist
                       ${QWIB_WEB_DIST}/assets=assets)
  target_compile_definitions(qwib-host-render PRIVATE QWIB_HOST_FIXTURE=1)
endif()

# The host tests close windows from outside, as a window manager's close button does.
find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(qwib-x11-close ${CMAKE_SOURCE_DIR}/tests/host/x11_close.cpp)
  target_link_libraries(qwib-x11-close PRIVATE X11::X11)
  # and click into them (the first user gesture that lets a page play sound).
  if(TARGET X11::Xtst)
    add_executable(qwib-x11-click ${CMAKE_SOURCE_DIR}/tests/host/x11_click.cpp)
    target_link_libraries(qwib-x11-click PRIVATE X11::X11 X11::Xtst)
  endif()
endif()

# The game page with a probe of the host tests loaded before the game (tests/host/game_probe):
# what the page saved, exported and loaded, reported on the host's output; and the text-box
# measure of the interface-frame spec.
set(QWIB_GAME_PROBE_DIR ${CMAKE_BINARY_DIR}/host-game-probe)
file(READ ${CMAKE_SOURCE_DIR}/web/index.html QWIB_PROBE_PAGE)
string(REPLACE "<script src=\"./assets/qwib.js\" defer>"
               "<script src=\"./text_boxes.js\"></script>\n  <script src=\"./host_probe.js\"></script>\n  <script src=\"./assets/qwib.js\" defer>"
               QWIB_PROBE_PAGE "${QWIB_PROBE_PAGE}")
file(WRITE ${QWIB_GAME_PROBE_DIR}/index.html "${QWIB_PROBE_PAGE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
configure_file(${CMAKE_SOURCE_DIR}/tests/host/game_probe/host_probe.js ${QWIB_GAME_PROBE_DIR}/host_probe.js COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/tests/e2e/text_boxes.js ${QWIB_GAME_PROBE_DIR}/text_boxes.js COPYONLY)
qwib_host_executable(qwib-host-game ${QWIB_WEB_DIST} ${QWIB_GAME_PROBE_DIR})
target_compile_definitions(qwib-host-game PRIVATE QWIB_HOST_FIXTURE=1)
