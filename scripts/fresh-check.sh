#!/usr/bin/env bash
# Checks the README's commands on a fresh Debian 12: makes a minimal bookworm
# root with mmdebstrap, clones this repository's HEAD into it for an ordinary
# user (sudo, as on an installed system) and there runs the run command,
# ./scripts/run.sh, until its window shows a first frame on a private Xvfb of
# this machine; then configures the test build as ./scripts/test.sh does.
# Packages and the Dear ImGui sources come from the network; the app and the
# build run in a network namespace where only loopback is up. Downloaded
# packages and a compiler cache for the Release build (ccache, added to the
# root only after deps.sh) are kept between runs. The root and every mount
# go when the script ends.
# Needs root and the Debian archive this machine's apt uses: the first
# bookworm (or this system's own release) main entry of its sources, and
# their bookworm-security entry when there is one (scripts/debian-archive.sh),
# reached through apt's configured proxy when it has one.
#   VTL_DEBIAN_MIRROR    the archive's URI instead (e.g. a local mirror's .../debian)
#   VTL_DEBIAN_SECURITY  the security archive's URI instead
#   VTL_FRESH_DIR    where the root is made (default /var/tmp)
#   VTL_FRESH_CACHE  packages and compiler cache kept between runs (default /var/cache/vtl-fresh)
#   VTL_FRESH_CPUS   cores the build in the root may use (default: all, at most 8)
#   VTL_FRESH_WAIT   seconds run.sh may take to show its first frame (default 900)
set -euo pipefail

FRESH_NAME=fresh-check
. "$(dirname "${BASH_SOURCE[0]}")/fresh-root.sh"
fresh_start
HEAD_COMMIT="$(git -C "$REPO" rev-parse HEAD)"
CACHE="${VTL_FRESH_CACHE:-/var/cache/vtl-fresh}"
CPUS="${VTL_FRESH_CPUS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}"
WAIT="${VTL_FRESH_WAIT:-900}"
USER_NAME=newcomer
USER_ID=1000

fresh_archives bookworm
# Host tools: the root is made by mmdebstrap, the window is shown on Xvfb and
# looked at with xwininfo and xwd.
fresh_host_tools mmdebstrap:mmdebstrap mkfs.ext4:e2fsprogs Xvfb:xvfb xwininfo:x11-utils xwd:x11-apps \
  unshare:util-linux ip:iproute2

# The root with every package and the Release build takes about 3 GB; the
# rest is room for apt and the test build.
fresh_workdir "${VTL_FRESH_DIR:-/var/tmp}" 6
mkdir -p "$CACHE/ccache"

# ---- the root -----------------------------------------------------------------
# minbase and sudo, and an ordinary user who may use it.
phase "making a minimal Debian 12 root"
fresh_mmdebstrap bookworm sudo \
  --customize-hook="echo '$USER_NAME ALL=(ALL) NOPASSWD: ALL' >\"\$1/etc/sudoers.d/$USER_NAME\" && chmod 440 \"\$1/etc/sudoers.d/$USER_NAME\""
phase_done "root"

# ---- the clone ----------------------------------------------------------------
phase "cloning $HEAD_COMMIT"
HOME_DIR="/home/$USER_NAME"
fresh_clone_head "$R$HOME_DIR/vantilane"
chown -R "$USER_ID:$USER_ID" "$R$HOME_DIR/vantilane" "$CACHE/ccache"
phase_done "clone"

# ---- inside the root ----------------------------------------------------------
# Mounts what an installed system has (the apt cache only while packages are
# installed) and runs one step as the user.
cat >"$WORK/inside.sh" <<'EOF'
set -euo pipefail
R="$1" step="$2" CACHE="$3" USER_NAME="$4" WAIT="$5"
FRESH_NAME=fresh-check
. "$6"
LOG="$(dirname "$0")/$step.log"
fresh_mount_system
DISP=""
[ "$step" = run ] && fresh_xvfb
as_user() { fresh_as_user vantilane "$@"; }
t0=$SECONDS
case "$step" in
  deps)
    mount --bind "$CACHE/archives" "$R/var/cache/apt/archives"
    as_user ./scripts/deps.sh
    "${USER_CMD[@]}"
    # The check's own compiler cache, added only once deps.sh is done, so
    # that it can stand in for nothing the project needs.
    DEBIAN_FRONTEND=noninteractive chroot "$R" apt-get install -y -qq --no-install-recommends ccache >/dev/null
    ;;
  run)
    ip link set lo up
    mkdir -p "$R/var/cache/vtl-ccache"
    mount --bind "$CACHE/ccache" "$R/var/cache/vtl-ccache"
    as_user env CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
      CCACHE_DIR=/var/cache/vtl-ccache CCACHE_MAXSIZE=2G ./scripts/run.sh
    "${USER_CMD[@]}" >"$LOG" 2>&1 &
    app=$!
    # Only a frame of the program itself counts, not of anything before it.
    started=""
    until [ -n "$started" ] && fresh_drawn; do
      if ! kill -0 "$app" 2>/dev/null; then
        wait "$app" || true
        tail -n 40 "$LOG" >&2
        echo "fresh-check: run.sh ended before its window showed a frame" >&2
        exit 1
      fi
      if [ -z "$started" ] && [ "$(readlink "/proc/$app/exe" 2>/dev/null)" = "$R/home/$USER_NAME/vantilane/build/release/deck/vtl-deck" ]; then
        started=1
        echo "fresh-check: vtl-deck built and started after $(( SECONDS - t0 )) s"
      fi
      if [ $(( SECONDS - t0 )) -ge "$WAIT" ]; then
        tail -n 40 "$LOG" >&2
        echo "fresh-check: no frame after $WAIT s" >&2
        exit 1
      fi
      sleep 0.5
    done
    echo "fresh-check: the window showed its first frame after $(( SECONDS - t0 )) s"
    kill -TERM "$app"
    wait "$app" || true
    ;;
  configure)
    as_user env VTL_CONFIGURE_ONLY=1 ./scripts/test.sh
    "${USER_CMD[@]}"
    ;;
esac
EOF

phase "./scripts/deps.sh as $USER_NAME (packages and Dear ImGui from the network)"
in_ns bash "$WORK/inside.sh" "$R" deps "$CACHE" "$USER_NAME" "$WAIT" "$REPO/scripts/fresh-root.sh" \
  || fresh_die "./scripts/deps.sh failed in the fresh root"
phase_done "deps"

phase "./scripts/run.sh as $USER_NAME until the first frame (loopback only, $CPUS cores)"
in_ns --net taskset -c "0-$(( CPUS - 1 ))" bash "$WORK/inside.sh" "$R" run "$CACHE" "$USER_NAME" "$WAIT" "$REPO/scripts/fresh-root.sh" \
  || fresh_die "./scripts/run.sh did not show its window in the fresh root"
phase_done "run"

phase "configuring the test build of ./scripts/test.sh (loopback only)"
in_ns --net taskset -c "0-$(( CPUS - 1 ))" bash "$WORK/inside.sh" "$R" configure "$CACHE" "$USER_NAME" "$WAIT" "$REPO/scripts/fresh-root.sh" \
  || fresh_die "the test build of ./scripts/test.sh could not be configured in the fresh root"
phase_done "configure"

echo "fresh-check: passed in $(( SECONDS - T0 )) s"
