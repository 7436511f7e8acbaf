# Installs this build under a temporary prefix (cmake --install) and starts
# the installed programs from there, in a private X session. Included from
# tests/CMakeLists.txt, whose tools it uses.
vt_test(test_install DIR ${CMAKE_CURRENT_LIST_DIR} LIBS vt_runtime XSESSION TIMEOUT 300)
target_sources(test_install PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../runtime/e2e/VantoraChild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../runtime/e2e/XScreen.cpp)
target_compile_definitions(test_install PRIVATE
  VT_BUILD_DIR="${CMAKE_BINARY_DIR}" VT_CMAKE_COMMAND="${CMAKE_COMMAND}")
# Everything the installation copies.
add_dependencies(test_install vantora quillmark vantora-web vt_resources)
