# The installed layout under a prefix. The programs find everything relative
# to their own folder, so a prefix is chosen at install time
# (cmake --install <build> --prefix <folder>), not when configuring:
#   bin/                      vantora and quillmark (the runtime starts the
#                             designer from its own folder, and back)
#   lib/vantora/              vantora-firstframe, the gallery's page drawer
#   lib/vantora/modules/      vantora-web.so, the browser module (component
#                             "web": a Debian package of its own)
#   share/vantora/            Res, Lang, Designer and Themes (the default
#                             theme, copied into a new data root at start)
#   share/applications/       the two launchers and the theme-package handler
#   share/metainfo/           what software centres show of both programs
#   share/mime/packages/      the theme-package type (*.vnp)
#   share/icons/hicolor/      the programs' and the package type's icons
#   share/man/man1/           vantora.1.gz and quillmark.1.gz, made from --help
#   share/doc/<package>/      copyright and changelog
set(_vt_res ${CMAKE_SOURCE_DIR}/resources)
set(_vt_linux ${_vt_res}/linux)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME vantora)
# The type the runtime registers for a user's own copy as well
# (foundation/FileAssoc): one name for both.
set(VT_PACKAGE_MIME application/x-vantora-themepackage)
string(REPLACE "/" "-" _vt_mime_icon ${VT_PACKAGE_MIME})

install(TARGETS vantora quillmark RUNTIME DESTINATION bin)
# The runtime's helper that draws a theme's first page for the gallery.
install(TARGETS vantora-firstframe RUNTIME DESTINATION lib/vantora)
# A folder below lib/vantora, where no package tool takes it for a library
# of the system's (no ldconfig runs for it).
install(TARGETS vantora-web LIBRARY DESTINATION lib/vantora/modules COMPONENT web)

install(DIRECTORY ${_vt_res}/Res ${_vt_res}/Lang ${_vt_res}/Designer ${_vt_res}/Themes
  DESTINATION share/vantora
  PATTERN ".keep" EXCLUDE)

install(FILES ${_vt_linux}/vantora-themepackage.xml DESTINATION share/mime/packages)
install(FILES ${_vt_linux}/org.vantora.Vantora.metainfo.xml ${_vt_linux}/org.vantora.Quillmark.metainfo.xml
  DESTINATION share/metainfo)
install(FILES ${_vt_res}/Res/Images/tray.svg DESTINATION share/icons/hicolor/scalable/apps
  RENAME vantora.svg)
install(FILES ${_vt_linux}/quillmark.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_vt_res}/Res/Images/ThemePackage.svg DESTINATION share/icons/hicolor/scalable/mimetypes
  RENAME ${_vt_mime_icon}.svg)
foreach(_size 16 22 24 32 48 64 128 256)
  set(_dir share/icons/hicolor/${_size}x${_size})
  install(FILES ${_vt_linux}/icons/vantora-${_size}.png DESTINATION ${_dir}/apps RENAME vantora.png)
  install(FILES ${_vt_linux}/icons/quillmark-${_size}.png DESTINATION ${_dir}/apps RENAME quillmark.png)
  install(FILES ${_vt_linux}/icons/themepackage-${_size}.png DESTINATION ${_dir}/mimetypes
    RENAME ${_vt_mime_icon}.png)
endforeach()

# Manual pages, made from the programs' own --help and --version (help2man),
# so they say what the programs say; the changelog, compressed as Debian's
# tools expect.
find_program(VT_HELP2MAN help2man)
find_program(VT_GZIP gzip REQUIRED)
set(_vt_man ${CMAKE_BINARY_DIR}/man)
set(_vt_docs ${_vt_man}/changelog.gz)
add_custom_command(OUTPUT ${_vt_man}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_vt_man}
  COMMAND ${VT_GZIP} -9 -n -c ${_vt_linux}/changelog > ${_vt_man}/changelog.gz
  DEPENDS ${_vt_linux}/changelog VERBATIM)
if(VT_HELP2MAN)
  foreach(_program vantora quillmark)
    add_custom_command(OUTPUT ${_vt_man}/${_program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_vt_man}
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${VT_HELP2MAN} -DGZIP=${VT_GZIP} -DPROGRAM=$<TARGET_FILE:${_program}>
        -DINCLUDE=${_vt_linux}/${_program}.h2m -DOUTPUT=${_vt_man}/${_program}.1.gz
        -P ${CMAKE_SOURCE_DIR}/cmake/InstallManPage.cmake
      DEPENDS ${_program} ${_vt_linux}/${_program}.h2m ${CMAKE_SOURCE_DIR}/cmake/InstallManPage.cmake VERBATIM)
    list(APPEND _vt_docs ${_vt_man}/${_program}.1.gz)
    install(FILES ${_vt_man}/${_program}.1.gz DESTINATION share/man/man1)
  endforeach()
endif()
add_custom_target(vt_docs ALL DEPENDS ${_vt_docs})

foreach(_component vantora web)
  set(_package vantora)
  if(_component STREQUAL web)
    set(_package vantora-web)
  endif()
  install(FILES ${_vt_linux}/copyright ${_vt_man}/changelog.gz DESTINATION share/doc/${_package}
    COMPONENT ${_component})
endforeach()
# What lintian is told to accept, and why: see the README's "Package".
install(FILES ${_vt_linux}/vantora.lintian-overrides DESTINATION share/lintian/overrides RENAME vantora)

# The desktop entries name the installed program by its full path, which is
# known only when installing: they are made then, from their templates.
install(CODE "set(_vt_entry_templates \"${_vt_linux}\")
set(_vt_entry_made \"${CMAKE_BINARY_DIR}/install-entries\")")
install(CODE [[
  # One argument of an Exec line, quoted by the Desktop Entry rules.
  function(_vt_exec_of program out)
    set(_path "${CMAKE_INSTALL_PREFIX}/bin/${program}")
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" _path "${_path}")
    string(REPLACE "\\" "\\\\" _path "${_path}")
    string(REPLACE "%" "%%" _path "${_path}")
    set(${out} "\"${_path}\"" PARENT_SCOPE)
  endfunction()
  _vt_exec_of(vantora VT_EXEC)
  _vt_exec_of(quillmark VT_DESIGNER_EXEC)
  foreach(_entry vantora vantora-themepackage quillmark)
    configure_file("${_vt_entry_templates}/${_entry}.desktop.in" "${_vt_entry_made}/${_entry}.desktop" @ONLY)
    file(INSTALL "${_vt_entry_made}/${_entry}.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
  endforeach()
]])
