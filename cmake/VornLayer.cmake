# Each source folder is one static library that sees only its own headers and
# those of the layers it links. The headers are reached as "Folder/Type.h"
# through a per-layer include root that holds nothing but a link to the layer's
# own folder, so an include that points up the layers fails to compile.
set(VORN_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

function(vorn_layer target folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${target} PRIVATE ${VORN_WARNINGS})
endfunction()
