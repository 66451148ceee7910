# Sourced by scripts/bundle.sh and its test: the one rule that decides which
# libraries the release bundle carries, and how new a version of what it
# leaves to the machine it may ask for. Every library the program needs goes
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
#
# p11-kit stays out: GnuTLS reaches the machine's PKCS#11 modules (smart
# cards, keyrings, the trust store) through it, and those modules and the
# files naming them are the machine's. A copy built on Debian looks for them
# in Debian's folder, /usr/lib/x86_64-linux-gnu/pkcs11, which SteamOS and
# Fedora do not have. Those build their certificate store with p11-kit's
# `trust`, and Debian's and Ubuntu's desktops have it through GnuTLS, which
# CUPS and GLib's networking link. GnuTLS asks it only for functions of its
# one symbol version, LIBP11_KIT_1.0.
# com_err, e2fsprogs' error tables, stays out with it: Kerberos links it on
# every machine that has Kerberos (SteamOS's pacman does, through curl), as
# do the ext4 tools, and the three functions Kerberos calls (add_error_table,
# remove_error_table, error_message) have not changed in decades.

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
  # The C++ runtime, p11-kit and com_err (see above).
  'libstdc++.so.*' 'libgcc_s.so.*' 'libp11-kit.so.*' 'libcom_err.so.*'
)

# The newest symbol version of each family the bundle may ask of the
# machine: Debian 12's C library (2.36), and its C++ runtime, libstdc++6
# and libgcc-s1 12.2.
BUNDLE_VERSION_CEILINGS=(GLIBC_2.36 GLIBCXX_3.4.30 CXXABI_1.3.13 GCC_12.0.0)

# True when the library `soname` is the machine's, not the bundle's.
bundle_leaves_to_machine() {
  local pattern
  for pattern in "${BUNDLE_MACHINE_LIBS[@]}"; do
    # shellcheck disable=SC2053  # the pattern is meant to match
    [[ "$1" == $pattern ]] && return 0
  done
  return 1
}

# True when the symbol version `name` (GLIBCXX_3.4.31) is newer than its
# family's ceiling. Versions of other families, and names without a number
# (GLIBC_PRIVATE, CXXABI_TM_1), are not judged.
bundle_version_above_ceiling() {
  local family="${1%%_[0-9]*}" ceiling
  for ceiling in "${BUNDLE_VERSION_CEILINGS[@]}"; do
    [ "${ceiling%_*}" = "$family" ] || continue
    [ "${1#"$family"_}" != "${ceiling#"$family"_}" ] \
      && [ "$(printf '%s\n' "${1#"$family"_}" "${ceiling#"$family"_}" | sort -V | tail -n 1)" = "${1#"$family"_}" ]
    return
  done
  return 1
}
