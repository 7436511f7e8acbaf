# The Debian package of the installed layout (cmake/Install.cmake), made by
# "cpack -G DEB" in a Release build; scripts/package.sh does both.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantora)
set(CPACK_PACKAGE_VENDOR "Vantora")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live, animated desktop themes, and their designer")
set(CPACK_PACKAGE_DESCRIPTION "Vantora shows themes on the desktop: JSON layouts, pictures, fonts and a Lua
script, fed with live data and answering the mouse. Video files and web
pages can be wallpapers too. Quillmark is the designer that makes them.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantora developers <vantora@localhost>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Installed into a staging DESTDIR with the real prefix (/usr), so that the
# desktop entries made at install time name /usr/bin/vantora.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the programs and the browser module link against are found by
# dpkg-shlibdeps (dpkg-dev). libmpv, libcurl, libzip, libpulse and FFTW are opened
# at first use, so no tool can see them: they are the ones named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmpv2, libcurl4, libzip4, libpulse0, libfftw3-single3")
# Opening web pages, folders and documents goes through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
