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

# tavro_library(<name> SOURCES ... [DEPS ...] [SYSTEM_DEPS ...])
# Creates the static library tavro_<name> with include root src/, so headers are
# included as "core/result.h", "xml/reader.h", ...
function(tavro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(tavro_${name} STATIC ${ARG_SOURCES})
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
