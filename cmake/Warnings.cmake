# Warning and sanitizer flags shared by every target of the project.
add_library(vt_options INTERFACE)
target_compile_options(vt_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
  -Wno-missing-field-initializers)
if(VT_WERROR)
  target_compile_options(vt_options INTERFACE -Werror)
endif()
target_compile_definitions(vt_options INTERFACE
  QT_NO_KEYWORDS_FOR_SIGNALS_DISABLED
  QT_DISABLE_DEPRECATED_UP_TO=0x060000
  VT_VERSION_TEXT="${PROJECT_VERSION}")
if(VT_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(vt_options INTERFACE ${_san})
  target_link_options(vt_options INTERFACE ${_san})
endif()

# vt_layer(<name> [DEPS ...]): one static library from every source below the
# current folder; includes are rooted at the repository top.
function(vt_layer name)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER _src EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT _src)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_stub} "// this layer has no sources yet\n")
    set(_src ${_stub})
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC vt_options ${L_DEPS})
endfunction()
