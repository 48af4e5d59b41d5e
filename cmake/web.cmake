# The page: game/ compiled to WebAssembly plus the browser glue of web/.
set(QWIB_DIST ${CMAKE_BINARY_DIR}/dist)
set(QWIB_DIST_ASSETS ${QWIB_DIST}/assets)
file(MAKE_DIRECTORY ${QWIB_DIST_ASSETS})

file(GLOB QWIB_WEB_SEAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/browser/web/*.cpp)
# What answers a user's action or a page event (audio, files, fonts, images, the host channel, locks,
# media queries, page events, storage, windows) is built for size with the rest of that code; the DOM,
# the canvas, the timers and the workers, which a frame or a tick calls, stay fast.
set(QWIB_WEB_SEAM_SIZE_SOURCES ${QWIB_WEB_SEAM_SOURCES})
list(FILTER QWIB_WEB_SEAM_SIZE_SOURCES INCLUDE REGEX
  "/web_(audio|files|fonts|host_channel|images|locks|media|page_events|storage|windows)_impl\\.cpp$")
list(REMOVE_ITEM QWIB_WEB_SEAM_SOURCES ${QWIB_WEB_SEAM_SIZE_SOURCES})
target_sources(qwib_game PRIVATE ${QWIB_WEB_SEAM_SOURCES})
target_sources(qwib_game_size PRIVATE ${QWIB_WEB_SEAM_SIZE_SOURCES})
# The save worker's module links IndexedDB alone, not the rest of the seam batched with it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/game/browser/web/web_record_db_impl.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)

file(GLOB QWIB_JS_LIBRARIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/lib/*.js)

set(QWIB_WEB_LINK_FLAGS
  --bind
  -sMODULARIZE=1
  -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1
  -sWASM_BIGINT
  -sDYNAMIC_EXECUTION=0
  # One body for the many functions that differ only in a constant (std::function thunks, json accessors);
  # then what -O2 leaves for -Os/-O3 alone, none of which trades speed: a repeated expression kept in a
  # local, identical code tails folded, and the arguments the merged bodies no longer read dropped.
  -sBINARYEN_EXTRA_PASSES=--merge-similar-functions,--local-cse,--code-folding,--dae-optimizing
  -sEXPORTED_FUNCTIONS=['_main','_malloc','_free']
)

# A WebAssembly module from one entry point, written to <outdir>/<name>.js and
# created in the page by the global function <export_name>.
function(qwib_page_module name source outdir export_name)
  add_executable(${name} ${ARGN} ${source})
  target_link_libraries(${name} PRIVATE qwib_game)
  target_link_options(${name} PRIVATE ${QWIB_WEB_LINK_FLAGS} -sEXPORT_NAME=${export_name})
  foreach(lib ${QWIB_JS_LIBRARIES})
    target_link_options(${name} PRIVATE "SHELL:--js-library ${lib}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${outdir}
    LINK_DEPENDS "${QWIB_JS_LIBRARIES}")
endfunction()

qwib_page_module(qwib ${CMAKE_SOURCE_DIR}/game/app/qwib_main.cpp ${QWIB_DIST_ASSETS} createQwibModule)
# The page's start-up runs once: built for size, as the game's construction is.
set_source_files_properties(${CMAKE_SOURCE_DIR}/game/app/qwib_main.cpp PROPERTIES COMPILE_OPTIONS -Oz)

# The page benchmark's modules live outside dist/ (never shipped) and are built for
# `make bench` only.
qwib_page_module(qwib_decimal_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/decimal_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibBenchModule EXCLUDE_FROM_ALL)
qwib_page_module(qwib_state_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/state_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibStateBench EXCLUDE_FROM_ALL)
target_sources(qwib_state_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/bench/late_game_state.cpp)
qwib_page_module(qwib_economy_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/economy_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibEconomyBench EXCLUDE_FROM_ALL)
target_sources(qwib_economy_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/bench/late_game_state.cpp)
qwib_page_module(qwib_expedition_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/expedition_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibExpeditionBench EXCLUDE_FROM_ALL)
# Its function names beside it, for the bench's CPU profile.
target_link_options(qwib_expedition_bench PRIVATE --emit-symbol-map)
qwib_page_module(qwib_fishing_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/fishing_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibFishingBench EXCLUDE_FROM_ALL)
target_sources(qwib_fishing_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/bench/late_game_state.cpp)
target_link_options(qwib_fishing_bench PRIVATE --emit-symbol-map)
qwib_page_module(qwib_nest_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/nest_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibNestBench EXCLUDE_FROM_ALL)
target_sources(qwib_nest_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/bench/late_game_state.cpp)
target_link_options(qwib_nest_bench PRIVATE --emit-symbol-map)

# Static page files: web/*.html at the top of dist/, style sheets and workers under assets/.
file(GLOB QWIB_WEB_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html)
file(GLOB QWIB_WEB_STATIC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.js)
foreach(f ${QWIB_WEB_PAGES})
  get_filename_component(n ${f} NAME)
  configure_file(${f} ${QWIB_DIST}/${n} COPYONLY)
endforeach()
foreach(f ${QWIB_WEB_STATIC})
  get_filename_component(n ${f} NAME)
  configure_file(${f} ${QWIB_DIST_ASSETS}/${n} COPYONLY)
endforeach()

# Save texts: the page's codec entry points, and the save serializer's worker module,
# which web/save_worker.js loads next to the page's own module.
target_sources(qwib PRIVATE ${CMAKE_SOURCE_DIR}/game/app/persistence_exports.cpp)
qwib_page_module(qwib_save_worker ${CMAKE_SOURCE_DIR}/game/app/save_worker_main.cpp ${QWIB_DIST_ASSETS}
  createQwibSaveWorkerModule)

# The native build tools (tools/host_tools: the map compiler, the art build and the
# translation check), built with this machine's compiler in a tree of their own (this
# tree's compiler is em++), then run to fill dist/.
include(ExternalProject)
set(QWIB_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(QWIB_MAPBUILD_EXE ${QWIB_HOST_TOOLS_DIR}/mapbuild/qwib-mapbuild)
set(QWIB_SPRITEBUILD_EXE ${QWIB_HOST_TOOLS_DIR}/spritebuild/spritebuild)
set(QWIB_I18NCHECK_EXE ${QWIB_HOST_TOOLS_DIR}/i18ncheck/qwib-i18ncheck)
ExternalProject_Add(qwib_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/host_tools
  BINARY_DIR ${QWIB_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${QWIB_MAPBUILD_EXE} ${QWIB_SPRITEBUILD_EXE} ${QWIB_I18NCHECK_EXE}
                   ${QWIB_HOST_TOOLS_DIR}/soundbuild/soundbuild)

# The map data: assets/maps compiled into the file the page fetches at start.
file(GLOB QWIB_MAP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/maps/*.map)
set(QWIB_MAP_DEPENDS qwib_host_tools ${QWIB_MAPBUILD_EXE} ${QWIB_MAP_SOURCES})
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/tiles/INDEX.md)
  list(APPEND QWIB_MAP_DEPENDS ${CMAKE_SOURCE_DIR}/assets/tiles/INDEX.md)
endif()
set(QWIB_MAP_DATA ${QWIB_DIST_ASSETS}/initial-map-data.json)
add_custom_command(OUTPUT ${QWIB_MAP_DATA}
  COMMAND ${QWIB_MAPBUILD_EXE} ${CMAKE_SOURCE_DIR}/assets ${QWIB_MAP_DATA}
  DEPENDS ${QWIB_MAP_DEPENDS}
  COMMENT "Compiling the map data")
add_custom_target(qwib_map_data ALL DEPENDS ${QWIB_MAP_DATA})

# The page shell: the portal pages and scripts of web/portal/ go to the top of dist/
# with the portal settings filled in, and the C++ side gets the same wrapper origin.
set(QWIB_PORTAL_WRAPPER_ORIGIN "https://html-classic.itch.zone" CACHE STRING
  "https origin of the itch wrapper pages that frame the game")
set(QWIB_KONGREGATE_SCRIPT_HOST "https://cdn1.kongregate.com" CACHE STRING
  "origin that serves the Kongregate API script to kongregate.html")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/game/platform/portal_frame.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "QWIB_PORTAL_WRAPPER_ORIGIN=\"${QWIB_PORTAL_WRAPPER_ORIGIN}\"")
file(GLOB QWIB_WEB_PORTAL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/portal/*)
foreach(f ${QWIB_WEB_PORTAL})
  get_filename_component(n ${f} NAME)
  configure_file(${f} ${QWIB_DIST}/${n} @ONLY)
endforeach()

# The page icons: the pigeon of icons/ (written by qwib-icons); favicon.ico bundles
# the 16 and 32 pixel ones.
set(QWIB_ICON_DIR ${CMAKE_SOURCE_DIR}/icons)
configure_file(${QWIB_ICON_DIR}/32x32.png ${QWIB_DIST}/favicon-32.png COPYONLY)
configure_file(${QWIB_ICON_DIR}/favicon-16.png ${QWIB_DIST}/favicon-16.png COPYONLY)
configure_file(${QWIB_ICON_DIR}/apple-touch-icon.png ${QWIB_DIST}/apple-touch-icon.png COPYONLY)
find_program(QWIB_CONVERT convert REQUIRED)
add_custom_command(OUTPUT ${QWIB_DIST}/favicon.ico
  COMMAND ${QWIB_CONVERT} ${QWIB_ICON_DIR}/favicon-16.png ${QWIB_ICON_DIR}/32x32.png ${QWIB_DIST}/favicon.ico
  DEPENDS ${QWIB_ICON_DIR}/favicon-16.png ${QWIB_ICON_DIR}/32x32.png
  COMMENT "Bundling favicon.ico"
  VERBATIM)
add_custom_target(qwib_icons ALL DEPENDS ${QWIB_DIST}/favicon.ico)

# The DOM fixture of the browser tests (never shipped).
qwib_page_module(qwib_dom_fixture ${CMAKE_SOURCE_DIR}/tests/e2e/dom_fixture/dom_fixture_main.cpp
  ${CMAKE_BINARY_DIR}/e2e/dom createQwibDomFixture)
configure_file(${CMAKE_SOURCE_DIR}/tests/e2e/dom_fixture/index.html ${CMAKE_BINARY_DIR}/e2e/dom/index.html COPYONLY)

# The Decimal fixture of the browser tests: Decimal beside the peer library (never shipped).
qwib_page_module(qwib_decimal_fixture ${CMAKE_SOURCE_DIR}/tests/e2e/decimal_fixture/decimal_fixture_main.cpp
  ${CMAKE_BINARY_DIR}/e2e/decimal createQwibDecimalFixture)
configure_file(${CMAKE_SOURCE_DIR}/tests/e2e/decimal_fixture/index.html ${CMAKE_BINARY_DIR}/e2e/decimal/index.html
  COPYONLY)

# The art: the sprite sheets drawn from assets/sprites and assets/tiles into dist/assets.
file(GLOB_RECURSE QWIB_ART_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/sprites/*.sprite ${CMAKE_SOURCE_DIR}/assets/sprites/palette.txt
  ${CMAKE_SOURCE_DIR}/assets/tiles/*.sprite)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/spritebuild.stamp
  COMMAND ${QWIB_SPRITEBUILD_EXE} ${CMAKE_SOURCE_DIR}/assets ${QWIB_DIST_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/spritebuild.stamp
  DEPENDS qwib_host_tools ${QWIB_ART_SOURCES} ${QWIB_SPRITEBUILD_EXE}
  COMMENT "Drawing the sprite sheets"
  VERBATIM)
add_custom_target(qwib_art ALL DEPENDS ${CMAKE_BINARY_DIR}/spritebuild.stamp)

# The sounds: assets/sounds scores played on its chip.orc into dist/assets/sounds (MP3).
set(QWIB_SOUNDBUILD_EXE ${QWIB_HOST_TOOLS_DIR}/soundbuild/soundbuild)
file(GLOB QWIB_SOUND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/*.score
     ${CMAKE_SOURCE_DIR}/assets/sounds/chip.orc)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/soundbuild.stamp
  COMMAND ${QWIB_SOUNDBUILD_EXE} ${CMAKE_SOURCE_DIR}/assets ${QWIB_DIST_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/soundbuild.stamp
  DEPENDS qwib_host_tools ${QWIB_SOUND_SOURCES} ${QWIB_SOUNDBUILD_EXE}
  COMMENT "Rendering the sounds"
  VERBATIM)
add_custom_target(qwib_sounds ALL DEPENDS ${CMAKE_BINARY_DIR}/soundbuild.stamp)

# The page's fonts, from the packages README.md names ("Fonts"): web/fonts.css points at them.
set(QWIB_FONT_FILES)
foreach(pkg tiny5 pixelify-sans vt323)
  file(GLOB files ${CMAKE_SOURCE_DIR}/node_modules/@fontsource/${pkg}/files/*.woff2
    ${CMAKE_SOURCE_DIR}/node_modules/@fontsource/${pkg}/files/*.woff)
  list(APPEND QWIB_FONT_FILES ${files})
endforeach()
list(FILTER QWIB_FONT_FILES EXCLUDE REGEX "pixelify-sans-.*-(500|600)-normal")
if(NOT QWIB_FONT_FILES)
  message(WARNING "node_modules/@fontsource is missing (npm ci): the page has no pixel fonts")
endif()
set(QWIB_UNIFONT /usr/share/fonts/opentype/unifont/unifont.otf)  # Debian fonts-unifont
if(EXISTS ${QWIB_UNIFONT})
  list(APPEND QWIB_FONT_FILES ${QWIB_UNIFONT})
else()
  message(WARNING "${QWIB_UNIFONT} is missing (tools/install_deps.sh): the page has no Chinese face")
endif()
set(QWIB_FONT_OUTPUTS)
foreach(f ${QWIB_FONT_FILES})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${QWIB_DIST_ASSETS}/fonts/${n}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${QWIB_DIST_ASSETS}/fonts/${n}
    DEPENDS ${f} VERBATIM)
  list(APPEND QWIB_FONT_OUTPUTS ${QWIB_DIST_ASSETS}/fonts/${n})
endforeach()
add_custom_target(qwib_fonts ALL DEPENDS ${QWIB_FONT_OUTPUTS})

# The canvas fixture of the browser tests (never shipped).
qwib_page_module(qwib_canvas_fixture ${CMAKE_SOURCE_DIR}/tests/e2e/canvas_fixture/canvas_fixture_main.cpp
  ${CMAKE_BINARY_DIR}/e2e/canvas createQwibCanvasFixture)
foreach(f canvas_fixture.html sprite.png)
  configure_file(${CMAKE_SOURCE_DIR}/tests/e2e/canvas_fixture/${f} ${CMAKE_BINARY_DIR}/e2e/canvas/${f} COPYONLY)
endforeach()

# The translations: assets/i18n checked (a fault fails the build), one pack file per
# language written into dist/assets/i18n (fetched when that language is chosen), and
# the source that compiles the English texts into the game.
file(GLOB_RECURSE QWIB_I18N_SOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/i18n/*.json)
set(QWIB_ENGLISH_TEXTS_CPP ${CMAKE_BINARY_DIR}/generated/i18n/english_texts_data.cpp)
set(QWIB_I18N_PACKS)
foreach(code pt es de fr ru zh)
  list(APPEND QWIB_I18N_PACKS ${QWIB_DIST_ASSETS}/i18n/${code}.json)
endforeach()
add_custom_command(OUTPUT ${QWIB_ENGLISH_TEXTS_CPP} ${QWIB_I18N_PACKS}
  COMMAND ${QWIB_I18NCHECK_EXE} --dist ${QWIB_DIST_ASSETS}/i18n --english-source ${QWIB_ENGLISH_TEXTS_CPP}
    ${CMAKE_SOURCE_DIR}/assets/i18n
  DEPENDS qwib_host_tools ${QWIB_I18NCHECK_EXE} ${QWIB_I18N_SOURCE_FILES}
  COMMENT "Checking the translations and writing the language packs"
  VERBATIM)
add_custom_target(qwib_i18n ALL DEPENDS ${QWIB_ENGLISH_TEXTS_CPP} ${QWIB_I18N_PACKS})
add_library(qwib_english_texts STATIC ${QWIB_ENGLISH_TEXTS_CPP})
target_link_libraries(qwib_english_texts PRIVATE qwib_options)
# One target runs the command; the library only waits for it.
add_dependencies(qwib_english_texts qwib_i18n)
target_link_libraries(qwib_game PUBLIC qwib_english_texts)

# The render fixture of the browser tests and the render benchmark (never shipped): the real
# renderer drawing scenes of the real maps; the test serves dist/assets beside it.
qwib_page_module(qwib_render_fixture ${CMAKE_SOURCE_DIR}/tests/e2e/render_fixture/render_fixture_main.cpp
  ${CMAKE_BINARY_DIR}/e2e/render createQwibRenderFixture)
configure_file(${CMAKE_SOURCE_DIR}/tests/e2e/render_fixture/index.html ${CMAKE_BINARY_DIR}/e2e/render/index.html COPYONLY)
