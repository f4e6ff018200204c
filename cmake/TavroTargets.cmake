# Helpers shared by every component's CMakeLists.

set(TAVRO_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TAVRO_WARNINGS -Wshadow=local)
endif()
# Warnings are errors on the compilers the code is checked with; a newer compiler's
# new warnings must not stop a fresh machine from building.
if(TAVRO_WERROR AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
                     OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)))
  list(APPEND TAVRO_WARNINGS -Werror)
endif()

# The standard headers nearly every source of the libraries includes.
set(TAVRO_PRECOMPILED_STD <algorithm> <cstddef> <cstdint> <map> <memory> <optional> <string>
    <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector>)

# tavro_unity(<target>): compiles the target in unity batches when TAVRO_UNITY is on.
# Libraries and test suites alike: a test suite's sources are mostly the same headers
# parsed again, so batching them saves as much as it does for the libraries. Names
# local to one file (anonymous namespaces, statics) must then differ from those of
# every other file of the same target.
# BATCH_SIZE <n> overrides TAVRO_UNITY_BATCH_SIZE for the target.
function(tavro_unity target)
  if(NOT TAVRO_UNITY)
    return()
  endif()
  cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
  set(batch_size ${TAVRO_UNITY_BATCH_SIZE})
  if(DEFINED ARG_BATCH_SIZE)
    set(batch_size ${ARG_BATCH_SIZE})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  # With a whole batch to inline across, GCC 12's flow warnings report what is not
  # there: members of a std::optional as uninitialised, a std::string concatenation
  # as writing out of bounds. Which batch trips them changes as files are added, so
  # here they stay warnings; the file-at-a-time developer build keeps them errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized -Wno-error=array-bounds
                           -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict)
  endif()
endfunction()

# tavro_library(<name> SOURCES ... [DEPS ...] [SYSTEM_DEPS ...] PUBLIC ...
#               [LAYERS ...] [ALLOW ...])
# Creates the static library tavro_<name> with include root src/, so headers are
# included as "core/result.h", "xml/reader.h", ...
# PUBLIC lists the headers (globs relative to the component's folder) that other
# components may include; the rest are internal. LAYERS orders the component's
# sub-folders from the bottom up, one string a level ("docprops section"): a file may
# include folders on its own level or below. ALLOW names single includes the levels
# forbid, as "<folder> <header>". The build checks all of it (check_includes.py).
function(tavro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS;PUBLIC;LAYERS;ALLOW" ${ARGN})
  tavro_include_rules(${name} DEPS ${ARG_DEPS} PUBLIC ${ARG_PUBLIC} LAYERS ${ARG_LAYERS} ALLOW ${ARG_ALLOW})
  add_library(tavro_${name} STATIC ${ARG_SOURCES})
  if(TAVRO_PRECOMPILE)
    target_precompile_headers(tavro_${name} PRIVATE ${TAVRO_PRECOMPILED_STD})
  endif()
  tavro_unity(tavro_${name})
  target_include_directories(tavro_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tavro_${name} PRIVATE ${TAVRO_WARNINGS})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(tavro_${name} PUBLIC tavro_${dep})
  endforeach()
  if(ARG_SYSTEM_DEPS)
    target_link_libraries(tavro_${name} PUBLIC ${ARG_SYSTEM_DEPS})
  endif()
  add_library(tavro::${name} ALIAS tavro_${name})
endfunction()

# tavro_include_rules(<name> DEPS ... PUBLIC ... [LAYERS ...] [ALLOW ...]): records the
# include rules of a component folder of src/ for the include check.
function(tavro_include_rules name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC;LAYERS;ALLOW" ${ARGN})
  list(JOIN ARG_DEPS " " deps)
  set(lines "component ${name} ${deps}")
  foreach(pattern IN LISTS ARG_PUBLIC)
    list(APPEND lines "public ${name} ${pattern}")
  endforeach()
  set(level 0)
  foreach(folders IN LISTS ARG_LAYERS)
    list(APPEND lines "layer ${name} ${level} ${folders}")
    math(EXPR level "${level} + 1")
  endforeach()
  foreach(exception IN LISTS ARG_ALLOW)
    list(APPEND lines "allow ${name} ${exception}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TAVRO_INCLUDE_RULES ${lines})
endfunction()

# tavro_check_includes(): writes the recorded rules and adds the target that checks
# every include of src/ against them on each build.
function(tavro_check_includes)
  get_property(lines GLOBAL PROPERTY TAVRO_INCLUDE_RULES)
  list(JOIN lines "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/include_rules.txt "${text}\n")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_target(tavro_check_includes ALL
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/check_includes.py
            ${PROJECT_BINARY_DIR}/include_rules.txt ${PROJECT_SOURCE_DIR}/src
    COMMENT "Checking includes against the component and layer order"
    VERBATIM)
endfunction()
