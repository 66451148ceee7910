# Sourced by the checks that run the project in a fresh Debian root made
# with mmdebstrap (fresh-check.sh, bundle-check.sh): the archive and its
# proxy, the host's tools, a throw-away file system for the root, namespaces,
# the root itself with an ordinary user, and inside it a private Xvfb and
# the test for a drawn window. The sourcing script sets FRESH_NAME (its
# messages' prefix) first; the functions inside the root need only this file.

fresh_die() {
  echo "$FRESH_NAME: $1" >&2
  [ $# -gt 1 ] && echo "$FRESH_NAME: to fix: $2" >&2
  exit 1
}

# ---- on the host ----------------------------------------------------------------

# Root, git and the repository this script is in: sets REPO and sources the
# archive's helpers.
fresh_start() {
  [ "$(id -u)" -eq 0 ] || fresh_die "this needs root (mmdebstrap, chroot, namespaces)" "run it as root or with sudo"
  command -v git >/dev/null || fresh_die "git is missing: the check clones this repository" "apt-get install git"
  REPO="$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)" \
    || fresh_die "$(dirname "${BASH_SOURCE[0]}") is not in a git checkout" "run it from a clone of the repository"
  . "$REPO/scripts/debian-archive.sh"
}

# A clone of this repository's HEAD in `dest`: cloned, not copied, so that
# what is not committed is not checked; --no-local keeps the clone's objects
# apart from this repository's (no hard links).
fresh_clone_head() {
  git clone --quiet --no-local "$REPO" "$1"
  git -C "$1" -c advice.detachedHead=false checkout --quiet "$(git -C "$REPO" rev-parse HEAD)"
}

# Whether `uri` serves `suite`, asked by apt itself (with its proxy), so that
# a missing network or a wrong mirror reads as such.
fresh_archive_answers() {
  local got rc=0
  got="$(mktemp -d)"
  timeout 90 /usr/lib/apt/apt-helper -o APT::Sandbox::User=root -o Acquire::Retries=0 -o Acquire::http::Timeout=20 \
    -o Acquire::https::Timeout=20 download-file "$1/dists/$2/InRelease" "$got/InRelease" >"$got/log" 2>&1 || rc=$?
  if [ "$rc" -eq 124 ]; then
    echo "$FRESH_NAME: no answer from $1 within 90 s" >&2
  elif [ "$rc" -ne 0 ]; then
    echo "$FRESH_NAME: apt: $(grep -m 1 '^E: ' "$got/log" || tail -n 1 "$got/log")" >&2
  fi
  rm -rf "$got"
  return "$rc"
}

# The archive of this machine's apt sources for `suite` (bookworm, trixie):
# sets ARCHIVE, SECURITY (empty when the sources name no security archive)
# and PROXY_OPTS, and checks that both answer for that suite.
fresh_archives() {
  local suite="$1"
  ARCHIVE="$(debian_archive)"
  [ -n "$ARCHIVE" ] || fresh_die "this machine's apt sources name no Debian archive with $(wanted_releases) main" \
    "add one to /etc/apt/sources.list.d/, or set VTL_DEBIAN_MIRROR to the archive's URI (http://<mirror>/debian)"
  SECURITY="$(debian_security_archive bookworm)"
  [ -n "$SECURITY" ] || SECURITY="$(debian_security_archive "$(own_codename)")"
  mapfile -t PROXY_OPTS < <(apt_proxy_options)
  fresh_archive_answers "$ARCHIVE" "$suite" \
    || fresh_die "the Debian archive $ARCHIVE cannot be reached for $suite${PROXY_OPTS[*]:+ (through ${PROXY_OPTS[*]})}" \
           "check the network, DNS, the proxy and the apt sources, or set VTL_DEBIAN_MIRROR to a reachable archive"
  if [ -n "$SECURITY" ]; then
    fresh_archive_answers "$SECURITY" "$suite-security" \
      || fresh_die "the Debian security archive $SECURITY cannot be reached for $suite-security" \
             "check the apt sources' security entry, or set VTL_DEBIAN_SECURITY to a reachable one"
  else
    echo "$FRESH_NAME: the apt sources name no security archive; the root goes without it"
  fi
  echo "$FRESH_NAME: $suite packages from $ARCHIVE${SECURITY:+ and $SECURITY}${PROXY_OPTS[*]:+ through ${PROXY_OPTS[*]}}"
}

# Installs the host tools among `program:package` pairs that are missing.
fresh_host_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$FRESH_NAME: installing on this machine: ${missing[*]}"
  apt-get update -qq || fresh_die "apt-get update failed on this machine" "check /etc/apt/sources.list"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || fresh_die "could not install ${missing[*]}" "apt-get install ${missing[*]}"
}

# A folder WORK under `base` with GB gigabytes free beside it, holding the
# root R on a file system of its own in one sparse file: taking it away is
# one unmount and one file, not a hundred thousand unlinks. Everything goes
# when the script ends.
fresh_workdir() {
  local base="$1" gb="$2" free_kb
  free_kb="$(df -Pk "$base" | awk 'NR == 2 { print $4 }')"
  [ "$free_kb" -ge $(( gb * 1024 * 1024 )) ] \
    || fresh_die "only $(( free_kb / 1024 )) MB free in $base; the check needs $gb GB" "free some space, or set VTL_FRESH_DIR to a roomier folder"
  WORK="$(mktemp -d "$base/$FRESH_NAME.XXXXXX")"
  R="$WORK/fs/root"
  NSPID=""
  trap fresh_cleanup EXIT
  trap 'exit 130' INT TERM
  truncate -s 24G "$WORK/fs.img"
  mkfs.ext4 -q -F -O ^has_journal -m 0 "$WORK/fs.img"
  mkdir "$WORK/fs"
  mount -o loop,noatime "$WORK/fs.img" "$WORK/fs"
  T0=$SECONDS
}

fresh_cleanup() {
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
  echo "$FRESH_NAME: -- removing the root took $(( SECONDS - t )) s"
  exit "$rc"
}

phase() { phase_start=$SECONDS; echo "$FRESH_NAME: -- $1"; }
phase_done() { echo "$FRESH_NAME: -- $1 took $(( SECONDS - phase_start )) s"; }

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

# The minimal root of `suite` in R, with the packages `include` (comma
# separated), an ordinary user USER_NAME (USER_ID) and the files an installed
# system has; downloaded packages stay in CACHE/archives. dpkg skips its
# syncs: the root is thrown away, and unpacking is most of the install.
# Further arguments are more mmdebstrap options.
fresh_mmdebstrap() {
  local suite="$1" include="$2" opt
  shift 2
  local sources=("deb $ARCHIVE $suite main" "deb $ARCHIVE $suite-updates main")
  [ -n "$SECURITY" ] && sources+=("deb $SECURITY $suite-security main")
  # apt's proxy goes into the root's apt as well.
  local apt_opts=()
  for opt in "${PROXY_OPTS[@]}"; do apt_opts+=(--aptopt="${opt%%=*} \"${opt#*=}\";"); done
  mkdir -p "$CACHE/archives/partial"
  in_ns mmdebstrap --quiet --variant=minbase --include="$include" "${apt_opts[@]}" \
    --skip=download/empty --skip=essential/unlink \
    --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && mount --bind '$CACHE/archives' \"\$1/var/cache/apt/archives\"" \
    --customize-hook="umount \"\$1/var/cache/apt/archives\"" \
    --customize-hook="echo force-unsafe-io >\"\$1/etc/dpkg/dpkg.cfg.d/vtl-fresh-unsafe-io\"" \
    --customize-hook="chroot \"\$1\" useradd --create-home --uid $USER_ID --shell /bin/bash $USER_NAME" \
    --customize-hook="printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \"\$(cat \"\$1/etc/hostname\")\" >\"\$1/etc/hosts\"" \
    "$@" "$suite" "$R" "${sources[@]}" \
    || fresh_die "mmdebstrap could not make the $suite root" "see its messages above"
}

# ---- inside the root's namespaces -------------------------------------------------

# What an installed system has mounted.
fresh_mount_system() {
  mount --rbind /dev "$R/dev"
  mount --make-rslave "$R/dev"
  mount -t proc proc "$R/proc"
  mount -t sysfs -o ro sysfs "$R/sys"
}

# The user's screen: this machine's Xvfb with a black root window (an
# undrawn window is one colour), its socket in a /tmp of this namespace
# alone, so that no other X server on the machine can take its name. Sets DISP.
fresh_xvfb() {
  local xvfb
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  mkdir -m 1777 /tmp/.X11-unix "$R/tmp/.X11-unix" 2>/dev/null || true
  mount --bind /tmp/.X11-unix "$R/tmp/.X11-unix"
  Xvfb -displayfd 4 -screen 0 1280x800x24 -br -nolisten tcp 4>/tmp/display >/tmp/xvfb.log 2>&1 &
  xvfb=$!
  until [ -s /tmp/display ]; do
    kill -0 "$xvfb" 2>/dev/null || fresh_die "Xvfb did not start: $(tail -1 /tmp/xvfb.log)"
    sleep 0.1
  done
  DISP=":$(head -n1 /tmp/display)"
}

# The user's command in USER_CMD, ready to run from `dir` of the user's home
# (or to start in the background, where its process is the program itself:
# every step of the chain execs the next). USER_ENV holds more NAME=value
# settings of its environment.
fresh_as_user() {
  local dir="$1"
  shift
  USER_CMD=(chroot "$R" setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --init-groups \
    env -i HOME="/home/$USER_NAME" USER="$USER_NAME" LOGNAME="$USER_NAME" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="${DISP:-}" ${USER_ENV[@]+"${USER_ENV[@]}"} \
    bash -c 'cd ~/"$0" && exec "$@"' "$dir" "$@")
}

# The files a process has mapped, one whole path a line (a path may hold
# spaces), each once.
fresh_mapped_files() {
  sed -En 's/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ +(\/.*)$/\1/p' "/proc/$1/maps" | sed 's/ (deleted)$//' | sort -u
}

# The id of the "vantilane" window on DISP; nothing when there is none.
fresh_window() {
  xwininfo -display "$DISP" -root -children 2>/dev/null | awk '$2 == "\"vantilane\":" { print $1; exit }' || true
}

# Whether the "vantilane" window on DISP is mapped and drawn: its picture
# has more than a few colours (the undrawn window is the black of the screen).
fresh_drawn() {
  local - win geo w h
  # awk stops reading at the sixteenth colour.
  set +o pipefail
  win="$(fresh_window)"
  [ -n "$win" ] || return 1
  geo="$(xwininfo -display "$DISP" -id "$win" 2>/dev/null)" || return 1
  grep -q 'Map State: IsViewable' <<<"$geo" || return 1
  w="$(awk '/Width:/ { print $2 }' <<<"$geo")"
  h="$(awk '/Height:/ { print $2 }' <<<"$geo")"
  xwd -display "$DISP" -id "$win" -silent 2>/dev/null | tail -c "$(( w * h * 4 ))" \
    | od -An -v -tx4 -w4 | awk '!seen[$1]++ && ++n >= 16 { found = 1; exit } END { exit !found }'
}
