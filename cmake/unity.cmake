# Unity build: a target's sources compiled a few at a time, so the heavy headers (the JSON
# library above all) are parsed and instantiated once per batch rather than once per file.
# A batch never crosses an area (game/ui, tests/world: the first two folders of a path), so a
# change to one feature recompiles only its own batch.
# The rule this needs of new code: names local to a .cpp (in an anonymous namespace, `static`,
# a namespace-scope const) are unique within its area, and a .cpp has no namespace-scope
# `using namespace`. tools/unity_clashes.py lists what breaks the rule.
option(QWIB_UNITY "compile each area's sources in batches (unity build)" ON)
set(QWIB_UNITY_BATCH 8 CACHE STRING "most sources in one unity batch")
# Paths are taken relative to this folder (the project's top; a tree of its own sets it).
if(NOT QWIB_UNITY_ROOT)
  set(QWIB_UNITY_ROOT ${CMAKE_SOURCE_DIR})
endif()

# Groups TARGET's .cpp sources by area into the fewest batches of at most QWIB_UNITY_BATCH
# sources, evenly filled, in path order.
function(qwib_unity_by_area target)
  if(NOT QWIB_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  set(keys)
  foreach(src ${sources})
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH rel ${QWIB_UNITY_ROOT} ${dir})
    # The area (game/ui, with its subfolders), not the subfolder.
    string(REGEX MATCH "^[^/]+(/[^/]+)?" area "${rel}")
    string(MAKE_C_IDENTIFIER "${area}" key)
    list(APPEND keys ${key})
    if(NOT DEFINED total_${key})
      set(total_${key} 0)
      set(seen_${key} 0)
    endif()
    math(EXPR total_${key} "${total_${key}} + 1")
  endforeach()
  set(i 0)
  foreach(src ${sources})
    list(GET keys ${i} key)
    math(EXPR i "${i} + 1")
    math(EXPR batches "(${total_${key}} + ${QWIB_UNITY_BATCH} - 1) / ${QWIB_UNITY_BATCH}")
    math(EXPR batch "${seen_${key}} * ${batches} / ${total_${key}}")
    math(EXPR seen_${key} "${seen_${key}} + 1")
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
