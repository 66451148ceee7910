#!/usr/bin/env bash
# The bundle's library rule against the libraries it must carry and those it
# must leave to the machine, and its ceiling of the symbol versions it may
# ask of the machine. Argument: scripts/bundle-rule.sh.
set -euo pipefail
. "$1"

carried=(
  libcurl.so.4 libicuuc.so.72 libicudata.so.72 libSDL2-2.0.so.0 libssl.so.3 libcrypto.so.3 libzip.so.4
  libmicrohttpd.so.12 libgssapi_krb5.so.2 libspng.so.0 libqrencode.so.4 libturbojpeg.so.0
  libjpeg.so.62 libevdev.so.2 libtomlplusplus.so.3 libgnutls.so.30 libsamplerate.so.0 libbz2.so.1.0
  # Near the machine's names, but not theirs.
  libGLEW.so.2.2 libxml2.so.2 libzip.so.5 libzstdx.so.1 libgbmx.so.1 libcrypt.so.1
)
machine=(
  libc.so.6 ld-linux-x86-64.so.2 libm.so.6 libpthread.so.0 libdl.so.2 librt.so.1 libresolv.so.2 libutil.so.1
  libGL.so.1 libGLX.so.0 libGLX_mesa.so.0 libOpenGL.so.0 libGLdispatch.so.0 libEGL.so.1 libEGL_mesa.so.0
  libgbm.so.1 libdrm.so.2 libdrm_amdgpu.so.1
  libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libxcb-randr.so.0 libXi.so.6 libXext.so.6 libXcursor.so.1
  libXrandr.so.2 libXrender.so.1 libXfixes.so.3 libXss.so.1 libXau.so.6 libXdmcp.so.6
  libwayland-client.so.0 libwayland-egl.so.1 libxkbcommon.so.0 libxkbcommon-x11.so.0 libdecor-0.so.0
  libasound.so.2 libpulse.so.0 libpulse-simple.so.0 libpulsecommon-16.1.so
  libdbus-1.so.3 libsystemd.so.0 libexpat.so.1 libffi.so.8 libz.so.1 libzstd.so.1 libstdc++.so.6 libgcc_s.so.1
  libp11-kit.so.0 libcom_err.so.2
)
# Symbol versions Debian 12 gives, and newer ones; the numbers compare as
# versions, not as text (3.4.9 is older than 3.4.30).
within=(GLIBC_2.36 GLIBC_2.2.5 GLIBC_2.4 GLIBCXX_3.4.30 GLIBCXX_3.4.9 CXXABI_1.3.13 CXXABI_1.3.9 GCC_12.0.0 GCC_3.0
  GLIBC_PRIVATE CXXABI_TM_1 OPENSSL_3.2.0 LIBP11_KIT_1.0)
above=(GLIBC_2.38 GLIBC_2.36.1 GLIBCXX_3.4.31 GLIBCXX_3.4.100 CXXABI_1.3.14 GCC_13.0.0 GCC_12.1)

wrong=0
# Each of `names` (after the test, the wanted answer and the fault's words)
# must get the wanted answer from the test.
expect() {
  local test="$1" want="$2" fault="$3" name got
  shift 3
  for name in "$@"; do
    if "$test" "$name"; then got=yes; else got=no; fi
    [ "$got" = "$want" ] || { echo "FAIL: $name $fault"; wrong=1; }
  done
}
expect bundle_leaves_to_machine no "is left to the machine, but the bundle must carry it" "${carried[@]}"
expect bundle_leaves_to_machine yes "would be bundled, but it is the machine's" "${machine[@]}"
expect bundle_version_above_ceiling no "is taken as newer than Debian 12's" "${within[@]}"
expect bundle_version_above_ceiling yes "is taken as within Debian 12's" "${above[@]}"
exit "$wrong"
