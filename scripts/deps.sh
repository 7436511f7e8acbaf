#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked:
#   bash scripts/deps.sh            building and running (scripts/run.sh)
#   bash scripts/deps.sh test       and the tests and benchmarks (scripts/test.sh, scripts/bench.sh)
#   bash scripts/deps.sh package    and the Debian packages (scripts/package.sh)
# sudo is used only when not root.
set -euo pipefail

build=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # Qt 6 and the editor component
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev
  qt6-webengine-dev libqt6opengl6-dev libgl-dev libqscintilla2-qt6-dev
  # libraries
  liblua5.1-0-dev zlib1g-dev libzip-dev libcurl4-openssl-dev nlohmann-json3-dev
  libmpv-dev libpulse-dev libfftw3-dev
  libxcb1-dev libx11-dev libx11-xcb-dev libxtst-dev libxext-dev
  # fonts
  fonts-dejavu-core fonts-wqy-microhei
  # the toolkit's own dialogs in the interface language
  qt6-translations-l10n
)
test=(
  libgtest-dev libgmock-dev python3 python3-lunardate python3-ephem
  xvfb xauth openbox xdotool x11-utils trayer dbus-x11 dbus-daemon idesk
  # the accessibility bus, through which journey tests find controls by name
  at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
  pulseaudio pulseaudio-utils sox ffmpeg imagemagick
  # what the benchmarks run beside the program on the same content
  conky-std mpv cava xterm
  desktop-file-utils shared-mime-info appstream man-db
  # the installed layout's manual pages (made from --help)
  help2man
  # a real file manager's desktop, and an X server whose mode can change
  pcmanfm xserver-xorg-video-dummy x11-xserver-utils
  # fuzzing the GIF decoder
  clang libclang-rt-14-dev
)
package=(
  # dpkg-shlibdeps finds the packages' dependencies; help2man makes the
  # manual pages from --help
  dpkg-dev help2man
)

packages=("${build[@]}")
case "${1:-}" in
  "") ;;
  test) packages+=("${test[@]}") ;;
  package) packages+=("${package[@]}") ;;
  *) echo "usage: deps.sh [test|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
