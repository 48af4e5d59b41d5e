# The page: game/ compiled to WebAssembly plus the browser glue of web/.
set(QWIB_DIST ${CMAKE_BINARY_DIR}/dist)
set(QWIB_DIST_ASSETS ${QWIB_DIST}/assets)
file(MAKE_DIRECTORY ${QWIB_DIST_ASSETS})

file(GLOB QWIB_WEB_SEAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/browser/web/*.cpp)
target_sources(qwib_game PRIVATE ${QWIB_WEB_SEAM_SOURCES})

file(GLOB QWIB_JS_LIBRARIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/lib/*.js)

set(QWIB_WEB_LINK_FLAGS
  --bind
  -sMODULARIZE=1
  -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1
  -sWASM_BIGINT
  -sEXPORTED_FUNCTIONS=['_main','_malloc','_free']
  -sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']
)

# A WebAssembly module from one entry point, written to <outdir>/<name>.js and
# created in the page by the global function <export_name>.
function(qwib_page_module name source outdir export_name)
  add_executable(${name} ${source})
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

# The page benchmark's module lives outside dist/: it is never shipped.
qwib_page_module(qwib_decimal_bench ${CMAKE_SOURCE_DIR}/tests/bench/web/decimal_bench_main.cpp
  ${CMAKE_BINARY_DIR}/bench createQwibBenchModule)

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

