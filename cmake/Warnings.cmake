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

# vt_layer(<name> [DEPS ...]): one library from every source below the current
# folder; includes are rooted at the repository top. The layers are static
# libraries, or shared ones with VT_SHARED_LAYERS: the test build links some
# seventy programs against them, and shared layers keep one copy of each on
# disk instead of one per program.
option(VT_SHARED_LAYERS "Build the layer libraries as shared libraries" OFF)
if(VT_SHARED_LAYERS)
  set(VT_LAYER_KIND SHARED)
  # Installed programs find the layers in lib/vantora of their prefix.
  set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib/vantora;$ORIGIN")
else()
  set(VT_LAYER_KIND STATIC)
endif()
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
  add_library(${name} ${VT_LAYER_KIND} ${_src})
  if(VT_SHARED_LAYERS)
    install(TARGETS ${name} LIBRARY DESTINATION lib/vantora)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC vt_options ${L_DEPS})
endfunction()
