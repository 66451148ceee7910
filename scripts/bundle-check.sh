#!/usr/bin/env bash
# Checks the release bundle where none of Debian 12's libraries are: makes
# the bundle with ./scripts/bundle.sh in a clean clone of this repository's
# HEAD (on this machine, which has the build's packages), then a fresh
# minimal Debian 13 root with only the desktop stack the bundle leaves to the
# machine, unpacks the bundle in an ordinary user's home there and, as that
# user, in a network namespace where only loopback is up:
#   - vtl-deck --version names the project's version;
#   - ldd finds every library of every file in the bundle, and each library
#     the bundle carries is found in the bundle;
#   - the program shows its window on a private Xvfb of this machine, keeps
#     running after its first frame, and has loaded each bundled library from
#     the bundle and no other copy of the same name.
# Downloaded packages and a compiler cache for the bundle's build are kept
# between runs. The clone, the root and every mount go when the script ends.
# Needs root and the Debian archive this machine's apt uses (as
# scripts/fresh-check.sh: scripts/debian-archive.sh names it, the same
# VTL_DEBIAN_MIRROR and VTL_DEBIAN_SECURITY choose another).
#   VTL_FRESH_DIR     where the clone and the root are made (default /var/tmp)
#   VTL_BUNDLE_CACHE  packages and compiler cache kept between runs (default /var/cache/vtl-bundle)
#   VTL_BUNDLE_WAIT   seconds the program may take to show its first frame (default 120)
set -euo pipefail

FRESH_NAME=bundle-check
. "$(dirname "${BASH_SOURCE[0]}")/fresh-root.sh"
fresh_start
HEAD_COMMIT="$(git -C "$REPO" rev-parse HEAD)"
CACHE="${VTL_BUNDLE_CACHE:-/var/cache/vtl-bundle}"
WAIT="${VTL_BUNDLE_WAIT:-120}"
USER_NAME=deck
USER_ID=1000
# The desktop stack of the root: what the bundle leaves to the machine
# (scripts/bundle-rule.sh), by Debian 13's package names.
STACK=(
  libc6 libstdc++6 libgcc-s1
  libgl1 libglx0 libopengl0 libegl1 libglx-mesa0 libegl-mesa0 libgl1-mesa-dri libgbm1 libdrm2
  libx11-6 libx11-xcb1 libxcb1 libxext6 libxi6 libxcursor1 libxrandr2 libxrender1 libxfixes3 libxss1
  libwayland-client0 libwayland-egl1 libwayland-cursor0 libxkbcommon0 libdecor-0-0
  libasound2t64 libpulse0 libdbus-1-3 libsystemd0 libexpat1 libffi8 zlib1g
)

fresh_archives trixie
fresh_host_tools mmdebstrap:mmdebstrap mkfs.ext4:e2fsprogs Xvfb:xvfb xwininfo:x11-utils xwd:x11-apps \
  unshare:util-linux ip:iproute2 ccache:ccache
# The bundle's build and the root take about 2 GB.
fresh_workdir "${VTL_FRESH_DIR:-/var/tmp}" 4
mkdir -p "$CACHE/ccache" "$CACHE/imgui"

# ---- the bundle ---------------------------------------------------------------
# The Dear ImGui tarball of the last run is handed to the clone
# (fetch-imgui.sh checks its digest), like the packages of the root.
phase "./scripts/bundle.sh in a clone of $HEAD_COMMIT"
CLONE="$WORK/fs/clone"
fresh_clone_head "$CLONE"
mkdir -p "$CLONE/build/_deps"
cp "$CACHE/imgui/"*.tar.xz "$CLONE/build/_deps/" 2>/dev/null || true
BUNDLE="$(CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR="$CACHE/ccache" \
  CCACHE_BASEDIR="$CLONE" CCACHE_MAXSIZE=2G "$CLONE/scripts/bundle.sh" | tail -n 1)" \
  || fresh_die "./scripts/bundle.sh failed in a clean clone" "see its messages above"
cp "$CLONE/build/_deps/"*.tar.xz "$CACHE/imgui/"
[ -f "$BUNDLE" ] || fresh_die "./scripts/bundle.sh named no archive («$BUNDLE»)"
NAME="$(basename "$BUNDLE" -x86_64.tar.gz)"
VERSION="${NAME#vtl-deck-}"
echo "bundle-check: $(basename "$BUNDLE"), $(du -h "$BUNDLE" | cut -f1)"
phase_done "bundle"

# ---- the root -----------------------------------------------------------------
phase "making a minimal Debian 13 root with the desktop stack"
fresh_mmdebstrap trixie "$(IFS=,; echo "${STACK[*]}")"
phase_done "root"

phase "unpacking the bundle in /home/$USER_NAME"
cp "$BUNDLE" "$R/home/$USER_NAME/"
chown "$USER_ID:$USER_ID" "$R/home/$USER_NAME/$(basename "$BUNDLE")"
chroot "$R" setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --init-groups \
  tar xzf "/home/$USER_NAME/$(basename "$BUNDLE")" -C "/home/$USER_NAME" \
  || fresh_die "the bundle does not unpack in the root"
phase_done "unpack"

# ---- inside the root ----------------------------------------------------------
cat >"$WORK/inside.sh" <<'EOF'
set -euo pipefail
R="$1" USER_NAME="$2" NAME="$3" VERSION="$4" WAIT="$5"
FRESH_NAME=bundle-check
. "$6"
LOG="$(dirname "$0")/app.log"
DIR="/home/$USER_NAME/$NAME"
fresh_mount_system
fresh_xvfb
ip link set lo up
mapfile -t carried < <(ls "$R$DIR/lib")
mapfile -t elves < <(echo vtl-deck; printf 'lib/%s\n' "${carried[@]}")

fresh_as_user "$NAME" ./vtl-deck --version
said="$("${USER_CMD[@]}")" || fresh_die "vtl-deck --version failed"
[ "$said" = "vtl-deck $VERSION" ] || fresh_die "vtl-deck --version says «$said», not «vtl-deck $VERSION»"
echo "bundle-check: $said"

problems=()
for f in "${elves[@]}"; do
  fresh_as_user "$NAME" ldd "$DIR/$f"
  out="$("${USER_CMD[@]}" 2>&1)" || problems+=("ldd $f failed: $out")
  grep -q 'not found' <<<"$out" && problems+=("$f: $(grep 'not found' <<<"$out" | tr -s ' \t' ' ' | paste -sd ';')")
  for lib in "${carried[@]}"; do
    where="$(awk -v n="$lib" '$1 == n && $2 == "=>" { print $3 }' <<<"$out")"
    [ -z "$where" ] || [ "$where" = "$DIR/lib/$lib" ] || problems+=("$f finds $lib at $where, not in the bundle")
  done
done
[ ${#problems[@]} -eq 0 ] || { printf 'bundle-check: %s\n' "${problems[@]}" >&2; fresh_die "ldd does not find the bundle's libraries as it should"; }
echo "bundle-check: ldd finds every library of the ${#elves[@]} files, the ${#carried[@]} bundled ones in the bundle"

fresh_as_user "$NAME" ./vtl-deck
"${USER_CMD[@]}" >"$LOG" 2>&1 &
app=$!
t0=$SECONDS
started=""
until [ -n "$started" ] && fresh_drawn; do
  if ! kill -0 "$app" 2>/dev/null; then
    wait "$app" || true
    tail -n 40 "$LOG" >&2
    fresh_die "vtl-deck ended before its window showed a frame"
  fi
  [ -n "$started" ] || [ "$(readlink "/proc/$app/exe" 2>/dev/null)" != "$R$DIR/vtl-deck" ] || started=1
  if [ $(( SECONDS - t0 )) -ge "$WAIT" ]; then
    tail -n 40 "$LOG" >&2
    fresh_die "no frame after $WAIT s"
  fi
  sleep 0.2
done
echo "bundle-check: the window showed its first frame after $(( SECONDS - t0 )) s"

# What the running program has loaded: each bundled library from the
# bundle, and no file elsewhere that carries a bundled library's name.
maps="$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$app/maps" | sort -u)"
for lib in "${carried[@]}"; do
  grep -qxF "$R$DIR/lib/$lib" <<<"$maps" || problems+=("$lib is not loaded from the bundle")
done
while read -r file; do
  case "$file" in "$R$DIR/"*) continue ;; esac
  soname="$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')"
  for lib in "${carried[@]}"; do
    [ "$soname" != "$lib" ] || problems+=("the machine's $file is loaded as $lib beside the bundle's")
  done
done <<<"$maps"
[ ${#problems[@]} -eq 0 ] || { printf 'bundle-check: %s\n' "${problems[@]}" >&2; fresh_die "the running program did not load the bundle's libraries"; }
echo "bundle-check: the program loaded its ${#carried[@]} bundled libraries from the bundle, $(grep -cv "^$R$DIR/" <<<"$maps") others from the machine"

# It keeps running past its first frame.
sleep 2
kill -0 "$app" 2>/dev/null && [ "$(readlink "/proc/$app/exe" 2>/dev/null)" = "$R$DIR/vtl-deck" ] \
  || { tail -n 40 "$LOG" >&2; fresh_die "vtl-deck ended after its first frame"; }
fresh_drawn || fresh_die "the window was gone after its first frame"
echo "bundle-check: still running and drawn 2 s later"
kill -TERM "$app"
wait "$app" || true
EOF

phase "the bundle as $USER_NAME in the root (loopback only)"
in_ns --net bash "$WORK/inside.sh" "$R" "$USER_NAME" "$NAME" "$VERSION" "$WAIT" "$REPO/scripts/fresh-root.sh" \
  || fresh_die "the bundle does not run in the fresh Debian 13 root"
phase_done "run"

echo "bundle-check: passed in $(( SECONDS - T0 )) s"
