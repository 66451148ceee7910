#!/usr/bin/env bash
# Installs every Debian package that building, testing and running vtl-deck
# need, then fetches the Dear ImGui sources into the build folder.
# Safe to run again: it is quiet when everything is already present.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Named one by one, also where another package would pull them in: CMake's
# GLVND lookup defines OpenGL::GLX only with libOpenGL (libopengl-dev), which
# libgl-dev does not bring; the window runs on Mesa's GLX (libglx-mesa0); the
# window tests read it back through Xlib (libx11-dev) and their TLS host
# makes its keys with the openssl program; the scripts use awk; bundle.sh
# sets the bundled files' library paths with patchelf; the menu entry's test
# checks it with desktop-file-validate and starts it with gio and dex; a window
# test puts the window under a window manager that maximizes it as it takes it
# (matchbox-window-manager).
PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates xz-utils
  python3 python3-fonttools debian-archive-keyring iproute2 util-linux mawk
  libsdl2-dev libgl-dev libglx-dev libopengl-dev libegl-dev libx11-dev
  libgl1 libglx0 libglx-mesa0 libopengl0 libegl1 libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-common-14-dev libclang-rt-14-dev lld openssl
  nlohmann-json3-dev libtomlplusplus-dev libcurl4-openssl-dev libcpp-httplib-dev
  libzip-dev libqrencode-dev libcli11-dev libevdev-dev libturbojpeg0-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev libstb-dev libssl-dev libicu-dev
  fonts-inter fonts-jetbrains-mono fonts-material-design-icons-iconfont fonts-symbola fonts-dejavu-core
  xvfb libmicrohttpd-dev libspng-dev libzbar-dev zbar-tools chromium chromium-driver patchelf
  desktop-file-utils libglib2.0-bin dex matchbox-window-manager
)

die() {
  echo "deps: $1" >&2
  [ $# -gt 1 ] && echo "deps: to fix: $2" >&2
  exit 1
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
  elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    die "missing packages: ${missing[*]}" "run this script as root, or install sudo"
  fi
  echo "deps: installing ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq \
    || die "apt-get update failed" "check the network and /etc/apt/sources.list"
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || die "apt-get install failed for: ${missing[*]}" "run: sudo apt-get install ${missing[*]}"
fi

exec "$ROOT/scripts/fetch-imgui.sh"
