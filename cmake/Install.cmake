# The installed layout under a prefix. The programs find everything relative
# to their own folder, so a prefix is chosen at install time
# (cmake --install <build> --prefix <folder>), not when configuring:
#   bin/                      vantora and quillmark (the runtime starts the
#                             designer from its own folder, and back)
#   lib/vantora/              vantora-web.so, the browser module
#   share/vantora/            Res, Lang, Designer and Themes (the default
#                             theme, copied into a new data root at start)
#   share/applications/       the launcher and the theme-package handler
#   share/mime/packages/      the theme-package type (*.vnp)
#   share/icons/hicolor/      the program's and the package type's icons
set(_vt_res ${CMAKE_SOURCE_DIR}/resources)
set(_vt_linux ${_vt_res}/linux)
# The type the runtime registers for a user's own copy as well
# (foundation/FileAssoc): one name for both.
set(VT_PACKAGE_MIME application/x-vantora-themepackage)
string(REPLACE "/" "-" _vt_mime_icon ${VT_PACKAGE_MIME})

install(TARGETS vantora quillmark RUNTIME DESTINATION bin)
install(TARGETS vantora-web LIBRARY DESTINATION lib/vantora)

install(DIRECTORY ${_vt_res}/Res ${_vt_res}/Lang ${_vt_res}/Designer ${_vt_res}/Themes
  DESTINATION share/vantora
  PATTERN ".keep" EXCLUDE)

install(FILES ${_vt_linux}/vantora-themepackage.xml DESTINATION share/mime/packages)
install(FILES ${_vt_res}/Res/Images/tray.svg DESTINATION share/icons/hicolor/scalable/apps
  RENAME vantora.svg)
install(FILES ${_vt_linux}/vantora-32.png DESTINATION share/icons/hicolor/32x32/apps
  RENAME vantora.png)
install(FILES ${_vt_res}/Res/Images/ThemePackage.svg DESTINATION share/icons/hicolor/scalable/mimetypes
  RENAME ${_vt_mime_icon}.svg)
install(FILES ${_vt_linux}/themepackage-32.png DESTINATION share/icons/hicolor/32x32/mimetypes
  RENAME ${_vt_mime_icon}.png)

# The desktop entries name the installed program by its full path, which is
# known only when installing: they are made then, from their templates.
install(CODE "set(_vt_entry_templates \"${_vt_linux}\")
set(_vt_entry_made \"${CMAKE_BINARY_DIR}/install-entries\")")
install(CODE [[
  # One argument of an Exec line, quoted by the Desktop Entry rules.
  set(_path "${CMAKE_INSTALL_PREFIX}/bin/vantora")
  string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" _path "${_path}")
  string(REPLACE "\\" "\\\\" _path "${_path}")
  string(REPLACE "%" "%%" _path "${_path}")
  set(VT_EXEC "\"${_path}\"")
  foreach(_entry vantora vantora-themepackage)
    configure_file("${_vt_entry_templates}/${_entry}.desktop.in" "${_vt_entry_made}/${_entry}.desktop" @ONLY)
    file(INSTALL "${_vt_entry_made}/${_entry}.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
  endforeach()
]])
