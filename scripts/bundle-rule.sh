# Sourced by scripts/bundle.sh and its test: the one rule that decides which
# libraries the release bundle carries. Every library the program needs goes
# in, except the stack every Linux desktop (SteamOS among them) has itself,
# which must come from the machine: its C library and loader, its GL driver
# and window system, its sound and bus clients, and the few small libraries
# those link.
#
# The C++ runtime stays out too. Mesa's drivers link libstdc++ and libgcc_s,
# so every machine with GL has them, at least as new as Debian 12's; a
# bundled older copy, found first, would stop a newer driver that needs the
# newer runtime from loading. A program built on Debian 12 runs on the
# newer runtime; a driver built elsewhere does not run on the older one.
#
# zstd stays out for the same reason: Mesa's drivers and LLVM link it, and
# a name loaded once serves everyone in the process, so a bundled copy
# would be the driver's too. systemd's library, which the bundle already
# takes from the machine, needs it, so every such machine has it, and its
# interface only grows.

# Shell patterns of the sonames left to the machine.
BUNDLE_MACHINE_LIBS=(
  # The C library and the dynamic loader.
  'libc.so.*' 'libm.so.*' 'libmvec.so.*' 'libpthread.so.*' 'libdl.so.*' 'librt.so.*'
  'libresolv.so.*' 'libutil.so.*' 'libanl.so.*' 'libnss_*.so.*' 'ld-linux*.so.*'
  # GL, EGL and GLX through GLVND and Mesa, with GBM and DRM.
  'libGL.so.*' 'libGLX*.so.*' 'libEGL*.so.*' 'libOpenGL.so.*' 'libGLESv*.so.*'
  'libGLdispatch.so.*' 'libgbm.so.*' 'libdrm*.so.*'
  # X11 and xcb.
  'libX11*.so.*' 'libXext.so.*' 'libXi.so.*' 'libXcursor.so.*' 'libXrandr.so.*'
  'libXrender.so.*' 'libXfixes.so.*' 'libXss.so.*' 'libXau.so.*' 'libXdmcp.so.*' 'libxcb*.so.*'
  # The Wayland client, keyboard maps and window decorations.
  'libwayland-*.so.*' 'libxkbcommon*.so.*' 'libdecor-*.so.*'
  # ALSA and the PulseAudio client (with its private common library).
  'libasound.so.*' 'libpulse*.so*'
  # D-Bus, systemd's library, and expat, ffi, zlib and zstd.
  'libdbus-1.so.*' 'libsystemd.so.*' 'libexpat.so.*' 'libffi.so.*' 'libz.so.*' 'libzstd.so.*'
  # The C++ runtime (see above).
  'libstdc++.so.*' 'libgcc_s.so.*'
)

# True when the library `soname` is the machine's, not the bundle's.
bundle_leaves_to_machine() {
  local pattern
  for pattern in "${BUNDLE_MACHINE_LIBS[@]}"; do
    # shellcheck disable=SC2053  # the pattern is meant to match
    [[ "$1" == $pattern ]] && return 0
  done
  return 1
}
