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

die() {
  echo "fresh-check: $1" >&2
  [ $# -gt 1 ] && echo "fresh-check: to fix: $2" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || die "this needs root (mmdebstrap, chroot, namespaces)" "run it as root or with sudo"

command -v git >/dev/null || die "git is missing: the check clones this repository" "apt-get install git"
REPO="$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)" \
  || die "$(dirname "${BASH_SOURCE[0]}") is not in a git checkout" "run it from a clone of the repository"
. "$REPO/scripts/debian-archive.sh"
HEAD_COMMIT="$(git -C "$REPO" rev-parse HEAD)"
CACHE="${VTL_FRESH_CACHE:-/var/cache/vtl-fresh}"
CPUS="${VTL_FRESH_CPUS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}"
WAIT="${VTL_FRESH_WAIT:-900}"
USER_NAME=newcomer
USER_ID=1000

# The archive, asked by apt itself (with its proxy) before anything is
# made, so that a missing network or a wrong mirror reads as such.
ARCHIVE="$(debian_archive)"
[ -n "$ARCHIVE" ] || die "this machine's apt sources name no Debian archive with $(wanted_releases) main" \
  "add one to /etc/apt/sources.list.d/, or set VTL_DEBIAN_MIRROR to the archive's URI (http://<mirror>/debian)"
SECURITY="$(debian_security_archive bookworm)"
mapfile -t PROXY_OPTS < <(apt_proxy_options)
archive_answers() {
  local got rc=0
  got="$(mktemp -d)"
  timeout 90 /usr/lib/apt/apt-helper -o APT::Sandbox::User=root -o Acquire::Retries=0 -o Acquire::http::Timeout=20 \
    -o Acquire::https::Timeout=20 download-file "$1/dists/$2/InRelease" "$got/InRelease" >"$got/log" 2>&1 || rc=$?
  if [ "$rc" -eq 124 ]; then
    echo "fresh-check: no answer from $1 within 90 s" >&2
  elif [ "$rc" -ne 0 ]; then
    echo "fresh-check: apt: $(grep -m 1 '^E: ' "$got/log" || tail -n 1 "$got/log")" >&2
  fi
  rm -rf "$got"
  return "$rc"
}
archive_answers "$ARCHIVE" bookworm \
  || die "the Debian archive $ARCHIVE cannot be reached${PROXY_OPTS[*]:+ (through ${PROXY_OPTS[*]})}" \
         "check the network, DNS, the proxy and the apt sources, or set VTL_DEBIAN_MIRROR to a reachable archive"
if [ -n "$SECURITY" ]; then
  archive_answers "$SECURITY" bookworm-security \
    || die "the Debian security archive $SECURITY cannot be reached" \
           "check the apt sources' bookworm-security entry, or set VTL_DEBIAN_SECURITY to a reachable one"
else
  echo "fresh-check: the apt sources name no bookworm-security archive; the root goes without it"
fi
echo "fresh-check: packages from $ARCHIVE${SECURITY:+ and $SECURITY}${PROXY_OPTS[*]:+ through ${PROXY_OPTS[*]}}"

# Host tools: the root is made by mmdebstrap, the window is shown on Xvfb and
# looked at with xwininfo and xwd.
host_missing=()
for tool in mmdebstrap:mmdebstrap mkfs.ext4:e2fsprogs Xvfb:xvfb xwininfo:x11-utils xwd:x11-apps unshare:util-linux ip:iproute2; do
  command -v "${tool%%:*}" >/dev/null || host_missing+=("${tool#*:}")
done
if [ ${#host_missing[@]} -gt 0 ]; then
  echo "fresh-check: installing on this machine: ${host_missing[*]}"
  apt-get update -qq || die "apt-get update failed on this machine" "check /etc/apt/sources.list"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${host_missing[@]}" >/dev/null \
    || die "could not install ${host_missing[*]}" "apt-get install ${host_missing[*]}"
fi

# The root with every package and the Release build takes about 3 GB; the
# rest is room for apt and the test build.
BASE="${VTL_FRESH_DIR:-/var/tmp}"
free_kb="$(df -Pk "$BASE" | awk 'NR == 2 { print $4 }')"
[ "$free_kb" -ge $(( 6 * 1024 * 1024 )) ] \
  || die "only $(( free_kb / 1024 )) MB free in $BASE; the root needs 6 GB" "free some space, or set VTL_FRESH_DIR to a roomier folder"
mkdir -p "$CACHE/archives/partial" "$CACHE/ccache"
WORK="$(mktemp -d "$BASE/vtl-fresh.XXXXXX")"
R="$WORK/fs/root"
NSPID=""
cleanup() {
  local rc=$?
  set +e
  if [ -n "$NSPID" ]; then
    kill -KILL "$NSPID" 2>/dev/null
    wait "$NSPID" 2>/dev/null
  fi
  # Everything in the root is mounted in namespaces that are gone by now;
  # anything left in this one is taken down before the files go.
  findmnt -rn -o TARGET | grep -F "$WORK/" | sort -r | while read -r m; do umount -l "$m" || true; done
  local t=$SECONDS
  umount -l "$WORK/fs" 2>/dev/null
  rm -rf --one-file-system "$WORK"
  echo "fresh-check: -- removing the root took $(( SECONDS - t )) s"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The root lives on a file system of its own, in one sparse file: taking
# it away is one unmount and one file, not a hundred thousand unlinks.
truncate -s 24G "$WORK/fs.img"
mkfs.ext4 -q -F -O ^has_journal -m 0 "$WORK/fs.img"
mkdir "$WORK/fs"
mount -o loop,noatime "$WORK/fs.img" "$WORK/fs"

T0=$SECONDS
phase_start=$SECONDS
phase() { phase_start=$SECONDS; echo "fresh-check: -- $1"; }
phase_done() { echo "fresh-check: -- $1 took $(( SECONDS - phase_start )) s"; }

# Runs its arguments in their own mount and process namespaces, so that the
# mounts and every process started in the root end with them.
in_ns() {
  unshare --mount --pid --fork --mount-proc --kill-child "$@" &
  NSPID=$!
  local rc=0
  wait "$NSPID" || rc=$?
  NSPID=""
  return "$rc"
}

# ---- the root -----------------------------------------------------------------
# minbase and sudo, an ordinary user who may use it, and the files an
# installed system has; the downloaded packages stay in the cache. dpkg
# skips its syncs: the root is thrown away, and unpacking is most of the
# install.
phase "making a minimal Debian 12 root"
SOURCES=("deb $ARCHIVE bookworm main" "deb $ARCHIVE bookworm-updates main")
[ -n "$SECURITY" ] && SOURCES+=("deb $SECURITY bookworm-security main")
# apt's proxy goes into the root's apt as well, for deps.sh and its fetches.
APT_OPTS=()
for opt in "${PROXY_OPTS[@]}"; do APT_OPTS+=(--aptopt="${opt%%=*} \"${opt#*=}\";"); done
in_ns mmdebstrap --quiet --variant=minbase --include=sudo "${APT_OPTS[@]}" \
  --skip=download/empty --skip=essential/unlink \
  --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && mount --bind '$CACHE/archives' \"\$1/var/cache/apt/archives\"" \
  --customize-hook="umount \"\$1/var/cache/apt/archives\"" \
  --customize-hook="echo force-unsafe-io >\"\$1/etc/dpkg/dpkg.cfg.d/vtl-fresh-unsafe-io\"" \
  --customize-hook="chroot \"\$1\" useradd --create-home --uid $USER_ID --shell /bin/bash $USER_NAME" \
  --customize-hook="echo '$USER_NAME ALL=(ALL) NOPASSWD: ALL' >\"\$1/etc/sudoers.d/$USER_NAME\" && chmod 440 \"\$1/etc/sudoers.d/$USER_NAME\"" \
  --customize-hook="printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \"\$(cat \"\$1/etc/hostname\")\" >\"\$1/etc/hosts\"" \
  bookworm "$R" "${SOURCES[@]}" \
  || die "mmdebstrap could not make the root" "see its messages above"
phase_done "root"

# ---- the clone ----------------------------------------------------------------
# Cloned, not copied: what is not committed is not checked. --no-local keeps
# the clone's objects apart from this repository's (no hard links).
phase "cloning $HEAD_COMMIT"
HOME_DIR="/home/$USER_NAME"
git clone --quiet --no-local "$REPO" "$R$HOME_DIR/vantilane"
git -C "$R$HOME_DIR/vantilane" -c advice.detachedHead=false checkout --quiet "$HEAD_COMMIT"
chown -R "$USER_ID:$USER_ID" "$R$HOME_DIR/vantilane" "$CACHE/ccache"
phase_done "clone"

# ---- inside the root ----------------------------------------------------------
# Mounts what an installed system has (the apt cache only while packages are
# installed) and runs one step as the user.
cat >"$WORK/inside.sh" <<'EOF'
set -euo pipefail
R="$1" step="$2" CACHE="$3" USER_NAME="$4" WAIT="$5"
LOG="$(dirname "$0")/$step.log"
mount --rbind /dev "$R/dev"
mount --make-rslave "$R/dev"
mount -t proc proc "$R/proc"
mount -t sysfs -o ro sysfs "$R/sys"
# The user's screen: this machine's Xvfb with a black root window (an
# undrawn window is one colour), its socket in a /tmp of this namespace
# alone, so that no other X server on the machine can take its name.
DISP=""
if [ "$step" = run ]; then
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  mkdir -m 1777 /tmp/.X11-unix "$R/tmp/.X11-unix" 2>/dev/null || true
  mount --bind /tmp/.X11-unix "$R/tmp/.X11-unix"
  Xvfb -displayfd 4 -screen 0 1280x800x24 -br -nolisten tcp 4>/tmp/display >/tmp/xvfb.log 2>&1 &
  xvfb=$!
  until [ -s /tmp/display ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "fresh-check: Xvfb did not start: $(tail -1 /tmp/xvfb.log)" >&2; exit 1; }
    sleep 0.1
  done
  DISP=":$(head -n1 /tmp/display)"
fi
# The user's command, ready to run (or to start in the background, where its
# process is the program itself: every step of the chain execs the next).
as_user() {
  USER_CMD=(chroot "$R" setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --init-groups \
    env -i HOME="/home/$USER_NAME" USER="$USER_NAME" LOGNAME="$USER_NAME" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISP" \
    bash -c 'cd ~/vantilane && exec "$@"' bash "$@")
}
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
    # The first frame: the window is mapped and its picture has more than a
    # few colours (the undrawn window is the black of the screen).
    drawn() {
      local - win geo
      # awk stops reading at the sixteenth colour.
      set +o pipefail
      win="$(xwininfo -display "$DISP" -root -children 2>/dev/null | awk '$2 == "\"vantilane\":" { print $1; exit }')"
      [ -n "$win" ] || return 1
      geo="$(xwininfo -display "$DISP" -id "$win" 2>/dev/null)" || return 1
      grep -q 'Map State: IsViewable' <<<"$geo" || return 1
      local w h
      w="$(awk '/Width:/ { print $2 }' <<<"$geo")"
      h="$(awk '/Height:/ { print $2 }' <<<"$geo")"
      xwd -display "$DISP" -id "$win" -silent 2>/dev/null | tail -c "$(( w * h * 4 ))" \
        | od -An -v -tx4 -w4 | awk '!seen[$1]++ && ++n >= 16 { found = 1; exit } END { exit !found }'
    }
    # Only a frame of the program itself counts, not of anything before it.
    started=""
    until [ -n "$started" ] && drawn; do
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
in_ns bash "$WORK/inside.sh" "$R" deps "$CACHE" "$USER_NAME" "$WAIT" \
  || die "./scripts/deps.sh failed in the fresh root"
phase_done "deps"

phase "./scripts/run.sh as $USER_NAME until the first frame (loopback only, $CPUS cores)"
in_ns --net taskset -c "0-$(( CPUS - 1 ))" bash "$WORK/inside.sh" "$R" run "$CACHE" "$USER_NAME" "$WAIT" \
  || die "./scripts/run.sh did not show its window in the fresh root"
phase_done "run"

phase "configuring the test build of ./scripts/test.sh (loopback only)"
in_ns --net taskset -c "0-$(( CPUS - 1 ))" bash "$WORK/inside.sh" "$R" configure "$CACHE" "$USER_NAME" "$WAIT" \
  || die "the test build of ./scripts/test.sh could not be configured in the fresh root"
phase_done "configure"

echo "fresh-check: passed in $(( SECONDS - T0 )) s"
