# The Debian packages of the installed layout (cmake/Install.cmake), made by
# "cpack -G DEB" in a Release build; scripts/package.sh does both:
#   vantora       the runtime, the designer, their resources and the default theme
#   vantora-web   the browser module for web themes, with the web engine
#                 (about 150 MB installed) as its dependency; recommended by
#                 vantora, which loads it only when a web theme is shown
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantora)
set(CPACK_PACKAGE_VENDOR "Vantora")
set(CPACK_PACKAGE_CONTACT "Vantora developers <developers@vantora.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantora developers <developers@vantora.org>" CACHE STRING
  "The Maintainer field of the Debian packages")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantora.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Installed into a staging DESTDIR with the real prefix (/usr), so that the
# desktop entries made at install time name /usr/bin/vantora.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vantora web)
set(CPACK_DEBIAN_VANTORA_PACKAGE_NAME vantora)
set(CPACK_DEBIAN_WEB_PACKAGE_NAME vantora-web)
set(CPACK_DEBIAN_VANTORA_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_WEB_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_VANTORA_DESCRIPTION "live, animated desktop themes, and their designer
Vantora shows themes on the desktop: JSON layouts, pictures, fonts and a Lua
script, fed with live data and answering the mouse. Video files and web
pages can be wallpapers too. Quillmark is the designer that makes them.")
set(CPACK_COMPONENT_WEB_DESCRIPTION "web themes for Vantora
The browser module with which Vantora shows web pages as desktop themes,
over the Qt WebEngine. Vantora loads it when a web theme is shown.")
# The libraries the programs and the browser module link against are found by
# dpkg-shlibdeps (dpkg-dev). libcurl, libzip, libpulse and FFTW are opened at
# first use, so no tool can see them: they are the ones named here. The video
# player (libmpv) and the browser module are recommended: without them a
# video or web theme says which package to install.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_VANTORA_PACKAGE_DEPENDS "libcurl4, libzip4, libpulse0, libfftw3-single3")
set(CPACK_DEBIAN_VANTORA_PACKAGE_RECOMMENDS "vantora-web, libmpv2, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_WEB_PACKAGE_DEPENDS "vantora (= ${PROJECT_VERSION})")
include(CPack)

# Hardening of the released programs, as Debian builds its own: fortified
# calls, a stack protector, and relocations read-only and bound at start.
# (The sanitizer build has checks of its own.)
if(NOT VT_SANITIZE)
  target_compile_options(vt_options INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(vt_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
