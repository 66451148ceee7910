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
# Then the update, by the app's own code (tests/bundle/update_probe.cpp, put
# where the program lies): from a release host on loopback, a release whose
# program needs a library that is nowhere is refused and the program file
# stays; a release of the bundle's own program at a higher version (a copy
# whose version text is patched) is installed over the running program file
# and the restart starts it, with its window.
# Then, with the root's own copies of every bundled name installed and a
# folder of an older Debian's copies (with their own dependencies) beside
# them, each set holding at least as many of the bundled names as it did
# when the check was made, it starts the program as Steam starts a
# shortcut: LD_LIBRARY_PATH naming the root's library folders and that
# folder, in both orders, an overlay in LD_PRELOAD (two that do not exist)
# and LD_BIND_NOW=1. Each run
# must show the window with every bundled library loaded from the bundle,
# and a stand-in sound player, started for the start-up sound, must get the
# environment the program was given. Last, menu-entry.sh writes the menu
# entry, gio and dex start the program from it, and the window's class is
# the entry's name and its StartupWMClass.
# The bundle lies in a folder whose name has a space and letters beyond
# ASCII.
# Downloaded packages and a compiler cache for the bundle's build are kept
# between runs. The clone, the root and every mount go when the script ends.
# Needs root and the Debian archive this machine's apt uses (as
# scripts/fresh-check.sh: scripts/debian-archive.sh names it, the same
# VTL_DEBIAN_MIRROR and VTL_DEBIAN_SECURITY choose another).
#   VTL_FRESH_DIR     where the clone and the root are made (default /var/tmp)
#   VTL_BUNDLE_CACHE  packages and compiler cache kept between runs (default /var/cache/vtl-bundle)
#   VTL_BUNDLE_WAIT   seconds the program may take to show its first frame (default 120)
#   VTL_BUNDLE_OLDER  the older Debian whose copies come into the library path (default bullseye)
set -euo pipefail

FRESH_NAME=bundle-check
. "$(dirname "${BASH_SOURCE[0]}")/fresh-root.sh"
fresh_start
. "$REPO/scripts/bundle-rule.sh"
HEAD_COMMIT="$(git -C "$REPO" rev-parse HEAD)"
CACHE="${VTL_BUNDLE_CACHE:-/var/cache/vtl-bundle}"
WAIT="${VTL_BUNDLE_WAIT:-120}"
USER_NAME=deck
USER_ID=1000
# The user's own folder the bundle is unpacked in.
PLACE="Мои программы"
OLDER="${VTL_BUNDLE_OLDER:-bullseye}"
OLD_DIR="/opt/$OLDER-libs"
# Steam's overlay as it preloads it, for 32 and 64 bits; neither is there.
OVERLAY="/home/$USER_NAME/.local/share/Steam/ubuntu12_32/gameoverlayrenderer.so:/home/$USER_NAME/.local/share/Steam/ubuntu12_64/gameoverlayrenderer.so"
# Where the stand-in sound player keeps the environments it was given.
PLAYER_ENV=/var/tmp/vtl-player-env
# The desktop stack of the root: what the bundle leaves to the machine
# (scripts/bundle-rule.sh), by Debian 13's package names.
STACK=(
  libc6 libstdc++6 libgcc-s1
  libgl1 libglx0 libopengl0 libegl1 libglx-mesa0 libegl-mesa0 libgl1-mesa-dri libgbm1 libdrm2
  libx11-6 libx11-xcb1 libxcb1 libxext6 libxi6 libxcursor1 libxrandr2 libxrender1 libxfixes3 libxss1
  libwayland-client0 libwayland-egl1 libwayland-cursor0 libxkbcommon0 libdecor-0-0
  libasound2t64 libpulse0 libdbus-1-3 libsystemd0 libexpat1 libffi8 zlib1g
  libp11-kit0 libcom-err2
)

fresh_archives trixie
fresh_archive_answers "$ARCHIVE" "$OLDER" \
  || fresh_die "the Debian archive $ARCHIVE does not serve $OLDER" "set VTL_BUNDLE_OLDER to an older release it serves"
fresh_host_tools mmdebstrap:mmdebstrap mkfs.ext4:e2fsprogs Xvfb:xvfb xwininfo:x11-utils xwd:x11-apps \
  xprop:x11-utils unshare:util-linux ip:iproute2 ccache:ccache
# The bundle's build and the root take about 2.5 GB.
fresh_workdir "${VTL_FRESH_DIR:-/var/tmp}" 5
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

# ---- the update's releases ------------------------------------------------------
# The update probe, built beside the bundle's program from the same objects
# and given the program's library path; the releases are the bundle's own
# program with its version text raised to NEXT (as long, so each string
# keeps its place), and that copy needing a library that is nowhere.
phase "the update probe and the releases"
fresh_host_tools python3:python3 openssl:openssl
CCACHE_DIR="$CACHE/ccache" CCACHE_BASEDIR="$CLONE" cmake -S "$CLONE" -B "$CLONE/build/bundle" -DVTL_TESTS=ON >/dev/null \
  && CCACHE_DIR="$CACHE/ccache" CCACHE_BASEDIR="$CLONE" cmake --build "$CLONE/build/bundle" --target vtl_update_probe >/dev/null \
  || fresh_die "the update probe does not build beside the bundle"
UPDATE="$WORK/update"
mkdir -p "$UPDATE/d/good" "$UPDATE/d/broken" "$UPDATE/tls"
cp "$CLONE/build/bundle/tests/vtl_update_probe" "$UPDATE/probe"
patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$UPDATE/probe"
NEXT="$(awk -v v="$VERSION" 'BEGIN {
  for (i = length(v); i > 0; i--) { c = substr(v, i, 1); if (c ~ /[0-8]/) break }
  if (!i) exit 1
  tail = substr(v, i + 1); gsub(/9/, "0", tail); print substr(v, 1, i - 1) (c + 1) tail }')" \
  || fresh_die "no version as long as $VERSION is higher than it"
good="$UPDATE/d/good/vtl-deck"
patched="$(VTL_FROM="$VERSION" VTL_TO="$NEXT" perl -0777 -pe '$n += s/\Q$ENV{VTL_FROM}\E\0/$ENV{VTL_TO}\0/g; END { print STDERR "$n\n" }' \
  "$CLONE/build/bundle/out/$NAME/vtl-deck" 2>&1 >"$good")"
chmod 0755 "$good"
said="$("$good" --version)" && [ "$said" = "vtl-deck $NEXT" ] \
  || fresh_die "the copy with $NEXT in its $patched version texts says «$said»"
cp "$good" "$UPDATE/d/broken/vtl-deck"
patchelf --add-needed libvtl-nowhere.so.0 "$UPDATE/d/broken/vtl-deck"
(cd "$UPDATE/tls" \
  && printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >host.ext \
  && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem \
    -days 2 -subj "/CN=vantilane check CA" \
  && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout host.key -out host.csr \
    -subj /CN=127.0.0.1 \
  && openssl x509 -req -in host.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out host.pem -days 2 -extfile host.ext) \
  >/dev/null 2>&1 || fresh_die "openssl could not make the release host's certificate"
echo "bundle-check: releases of $NEXT: the program with $patched version texts raised, and that copy needing libvtl-nowhere.so.0"
phase_done "releases"

# ---- apt for one release -------------------------------------------------------

# This machine's apt (`tool`: apt-get or apt-cache) for the releases `suites`
# (comma separated) of ARCHIVE alone: lists and packages are kept in
# CACHE/apt/<first suite>, and APT_STATUS names the dpkg status it plans
# against (none installed by default). Further arguments are the tool's.
suite_apt() {
  local tool="$1" suites="$2" d="$CACHE/apt/${2%%,*}" suite key=/usr/share/keyrings/debian-archive-keyring.gpg
  shift 2
  mkdir -p "$d/lists/partial" "$d/archives/partial" "$d/parts" "$d/cache"
  [ -e "$d/status" ] || : >"$d/status"
  : >"$d/sources.list"
  for suite in ${suites//,/ }; do
    case "$suite" in
      *-security) [ -z "$SECURITY" ] || echo "deb [signed-by=$key] $SECURITY $suite main" >>"$d/sources.list" ;;
      *) echo "deb [signed-by=$key] $ARCHIVE $suite main" >>"$d/sources.list" ;;
    esac
  done
  "$tool" -q -o Dir::Etc::SourceList="$d/sources.list" -o Dir::Etc::SourceParts="$d/parts" \
    -o Dir::State::Lists="$d/lists" -o Dir::Cache="$d/cache" \
    -o Dir::Cache::Archives="$d/archives" -o Dir::State::Status="${APT_STATUS:-$d/status}" -o APT::Sandbox::User=root \
    -o Debug::NoLocking=true -o APT::Architectures::=amd64 "$@"
}

# The packages of the releases `suites` that may hold the libraries named
# (sonames): this machine's package of each, under its own name or under the
# name of the 64-bit time transition, where the releases have one.
suite_packages_of() {
  local suites="$1" own ours known
  shift
  mapfile -t ours < <(dpkg -S "${@/#/*/x86_64-linux-gnu/}" 2>/dev/null | sed -n 's/:.*//p' | sort -u)
  [ ${#ours[@]} -gt 0 ] || return 0
  known=" $(suite_apt apt-cache "$suites" show --no-all-versions "${ours[@]/%/t64}" "${ours[@]}" 2>/dev/null \
    | sed -n 's/^Package: //p' | tr '\n' ' ') "
  for own in "${ours[@]}"; do
    if [[ "$known" == *" ${own}t64 "* ]]; then echo "${own}t64"; elif [[ "$known" == *" $own "* ]]; then echo "$own"; fi
  done
}

# The soname of a library file.
soname() { readelf -d "$1" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p' || true; }


# ---- the root -----------------------------------------------------------------
phase "making a minimal Debian 13 root with the desktop stack"
fresh_mmdebstrap trixie "$(IFS=,; echo "${STACK[*]}")"
phase_done "root"

phase "unpacking the bundle in /home/$USER_NAME/$PLACE"
install -d -o "$USER_ID" -g "$USER_ID" "$R/home/$USER_NAME/$PLACE"
cp "$BUNDLE" "$R/home/$USER_NAME/$PLACE/"
chown "$USER_ID:$USER_ID" "$R/home/$USER_NAME/$PLACE/$(basename "$BUNDLE")"
chroot "$R" setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --init-groups \
  tar xzf "/home/$USER_NAME/$PLACE/$(basename "$BUNDLE")" -C "/home/$USER_NAME/$PLACE" \
  || fresh_die "the bundle does not unpack in the root"
mapfile -t CARRIED < <(ls "$R/home/$USER_NAME/$PLACE/$NAME/lib")
phase_done "unpack"

# ---- inside the root ----------------------------------------------------------
# One step of the checks in the root's namespaces: "plain" on the root as
# made, "steam" once the copies are in.
cat >"$WORK/inside.sh" <<'EOF'
set -euo pipefail
STEP="$1" R="$2" USER_NAME="$3" PLACE="$4" NAME="$5" VERSION="$6" WAIT="$7"
OLD_DIR="$9" OVERLAY="${10}" PLAYER_ENV="${11}"
FRESH_NAME=bundle-check
. "$8"
LOG="$(dirname "$0")/app.log"
HOME_DIR="/home/$USER_NAME"
DIR="$HOME_DIR/$PLACE/$NAME"
EXE="$R$DIR/vtl-deck"
fresh_mount_system
fresh_xvfb
ip link set lo up
mapfile -t carried < <(ls "$R$DIR/lib")
mapfile -t elves < <(echo vtl-deck; printf 'lib/%s\n' "${carried[@]}")
problems=()
USER_ENV=()

report() {
  [ ${#problems[@]} -eq 0 ] && return 0
  printf 'bundle-check: %s\n' "${problems[@]}" >&2
  fresh_die "$1"
}

# The running program of the bundle: its process, once its window is drawn.
# `how` says how it was started, for the messages.
wait_drawn() {
  local how="$1" t0=$SECONDS pid=""
  while :; do
    if [ -n "${app:-}" ] && ! kill -0 "$app" 2>/dev/null; then
      wait "$app" || true
      tail -n 40 "$LOG" >&2
      fresh_die "vtl-deck ($how) ended before its window showed a frame"
    fi
    pid=""
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/exe" 2>/dev/null)" = "$EXE" ] && { pid="${p#/proc/}"; break; }
    done
    [ -n "$pid" ] && fresh_drawn && break
    if [ $(( SECONDS - t0 )) -ge "$WAIT" ]; then
      tail -n 40 "$LOG" >&2
      fresh_die "no frame of vtl-deck ($how) after $WAIT s"
    fi
    sleep 0.2
  done
  running="$pid"
  echo "bundle-check: $how: the window showed its first frame after $(( SECONDS - t0 )) s"
}

# Ends the running program and waits until it and its window are gone.
stop_running() {
  kill -TERM "$running" 2>/dev/null || true
  [ -z "${app:-}" ] || wait "$app" || true
  # A process that ended has no program file, also while nobody reaps it.
  while [ "$(readlink "/proc/$running/exe" 2>/dev/null)" = "$EXE" ] || fresh_drawn; do sleep 0.1; done
  app=""
}

# "name<TAB>path" of each library ldd's output (standard input) finds, the
# path whole.
ldd_found() { sed -En 's/^[[:space:]]*([^ ]+) => (.*) \(0x[0-9a-f]+\)$/\1\t\2/p'; }

# Starts the program as the user, with USER_ENV, in the background.
start_app() {
  fresh_as_user "$PLACE/$NAME" ./vtl-deck
  "${USER_CMD[@]}" >"$LOG" 2>&1 &
  app=$!
}

# What the running program has loaded: each bundled library from the
# bundle, and no file elsewhere that carries a bundled library's name.
# Every bundled name loaded from elsewhere is named with its file.
loads_the_bundle() {
  local how="$1" maps file soname lib ours=0 elsewhere=0
  maps="$(fresh_mapped_files "$running" | grep '\.so')"
  for lib in "${carried[@]}"; do
    if grep -qxF "$R$DIR/lib/$lib" <<<"$maps"; then ours=$(( ours + 1 )); else problems+=("$how: $lib is not loaded from the bundle"); fi
  done
  while read -r file; do
    case "$file" in "$R$DIR/"*) continue ;; esac
    soname="$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')" || true
    for lib in "${carried[@]}"; do
      if [ "$soname" = "$lib" ]; then
        problems+=("$how: $lib is loaded from ${file#"$R"}")
        elsewhere=$(( elsewhere + 1 ))
      fi
    done
  done <<<"$maps"
  echo "bundle-check: $how: $ours of the ${#carried[@]} bundled names from the bundle, $elsewhere from elsewhere, $(grep -cv "^$R$DIR/" <<<"$maps") files of the machine"
  report "the program ($how) did not load the bundle's libraries"
}

if [ "$STEP" = plain ]; then
  fresh_as_user "$PLACE/$NAME" ./vtl-deck --version
  said="$("${USER_CMD[@]}")" || fresh_die "vtl-deck --version failed"
  [ "$said" = "vtl-deck $VERSION" ] || fresh_die "vtl-deck --version says «$said», not «vtl-deck $VERSION»"
  echo "bundle-check: $said"

  for f in "${elves[@]}"; do
    fresh_as_user "$PLACE/$NAME" ldd "$DIR/$f"
    out="$("${USER_CMD[@]}" 2>&1)" || problems+=("ldd $f failed: $out")
    grep -q 'not found' <<<"$out" && problems+=("$f: $(grep 'not found' <<<"$out" | tr -s ' \t' ' ' | paste -sd ';')")
    found="$(ldd_found <<<"$out")"
    for lib in "${carried[@]}"; do
      where="$(awk -F '\t' -v n="$lib" '$1 == n { print $2 }' <<<"$found")"
      [ -z "$where" ] || [ "$where" = "$DIR/lib/$lib" ] || problems+=("$f finds $lib at $where, not in the bundle")
    done
  done
  report "ldd does not find the bundle's libraries as it should"
  echo "bundle-check: ldd finds every library of the ${#elves[@]} files, the ${#carried[@]} bundled ones in the bundle"

  start_app
  wait_drawn "started plainly"
  loads_the_bundle "started plainly"
  # It keeps running past its first frame.
  sleep 2
  kill -0 "$app" 2>/dev/null && [ "$(readlink "/proc/$app/exe" 2>/dev/null)" = "$EXE" ] \
    || { tail -n 40 "$LOG" >&2; fresh_die "vtl-deck ended after its first frame"; }
  fresh_drawn || fresh_die "the window was gone after its first frame"
  echo "bundle-check: still running and drawn 2 s later"
  stop_running
  exit 0
fi

# ---- the update -----------------------------------------------------------------
if [ "$STEP" = update ]; then
  UPDATE="$(dirname "$0")/update"
  NEXT="$(cat "$UPDATE/next")"
  # The release host: the feeds of o/broken and o/good and their files, over
  # TLS with a CA of its own, which the probe is given.
  python3 - "$UPDATE" >"$UPDATE/host.log" 2>&1 <<'PY' &
import http.server, os, ssl, sys
os.chdir(sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain("tls/host.pem", "tls/host.key")
server.socket = tls.wrap_socket(server.socket, server_side=True)
with open("port.part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename("port.part", "port")
server.serve_forever()
PY
  host=$!
  until [ -s "$UPDATE/port" ]; do
    kill -0 "$host" 2>/dev/null || { cat "$UPDATE/host.log" >&2; fresh_die "the release host did not start"; }
    sleep 0.1
  done
  port="$(cat "$UPDATE/port")"
  for kind in broken good; do
    mkdir -p "$UPDATE/api/v1/repos/o/$kind"
    printf '[{"tag_name":"v%s","assets":[{"name":"vtl-deck","size":%s,"browser_download_url":"https://127.0.0.1:%s/d/%s/vtl-deck"}]}]\n' \
      "$NEXT" "$(stat -c %s "$UPDATE/d/$kind/vtl-deck")" "$port" "$kind" >"$UPDATE/api/v1/repos/o/$kind/releases"
  done
  install -m 0644 "$UPDATE/tls/ca.pem" "$R/var/tmp/vtl-release-ca.pem"
  # The probe takes the program's place; the bundle's own comes back last.
  cp "$EXE" "$UPDATE/program"
  cp "$UPDATE/probe" "$EXE"
  chmod 0755 "$EXE"
  run_probe() {
    fresh_as_user "$PLACE/$NAME" ./vtl-deck "https://127.0.0.1:$port/o/$1" /var/tmp/vtl-release-ca.pem
    "${USER_CMD[@]}" >"$UPDATE/$1.out" 2>&1
  }
  refused="install: restart: $DIR/.vtl-deck.new: error while loading shared libraries: libvtl-nowhere.so.0"
  if run_probe broken || ! grep -qF "$refused" "$UPDATE/broken.out"; then
    cat "$UPDATE/broken.out" >&2
    fresh_die "the release needing libvtl-nowhere.so.0 was not refused at its start (its output above)"
  fi
  cmp -s "$EXE" "$UPDATE/probe" && [ "$(stat -c %a "$EXE")" = 755 ] && [ ! -e "$R$DIR/.vtl-deck.new" ] \
    || fresh_die "the refused install did not leave the program file as it was"
  echo "bundle-check: the release needing libvtl-nowhere.so.0 is refused («$(grep -F "$refused" "$UPDATE/broken.out")»), and the program file stays"
  app=""
  run_probe good && grep -qxF "running: $DIR/vtl-deck (deleted)" "$UPDATE/good.out" \
    || { cat "$UPDATE/good.out" >&2; fresh_die "the update to $NEXT did not install and restart (its output above)"; }
  wait_drawn "restarted into $NEXT"
  fresh_as_user "$PLACE/$NAME" ./vtl-deck --version
  said="$("${USER_CMD[@]}")" || true
  [ "$said" = "vtl-deck $NEXT" ] && cmp -s "$EXE" "$UPDATE/d/good/vtl-deck" && cmp -s "$R$DIR/vtl-deck.old" "$UPDATE/probe" \
    || fresh_die "after the update the program file says «$said», not the release of $NEXT"
  loads_the_bundle "restarted into $NEXT"
  echo "bundle-check: the release of $NEXT was installed over the running program, which the system then named «$DIR/vtl-deck (deleted)», and the restart started it: $said"
  stop_running
  cp "$UPDATE/program" "$EXE"
  rm -rf "$R$DIR/vtl-deck.old" "$R$HOME_DIR/.local/share/vantilane/updates"
  exit 0
fi

# ---- as Steam starts it -------------------------------------------------------
roots_folders=/usr/lib/x86_64-linux-gnu:/lib/x86_64-linux-gnu
for order in "$roots_folders:$OLD_DIR" "$OLD_DIR:$roots_folders"; do
  how="LD_LIBRARY_PATH=$order"
  USER_ENV=(LD_LIBRARY_PATH="$order" LD_PRELOAD="$OVERLAY" LD_BIND_NOW=1)
  # Where the loader finds each bundled name under this environment, also
  # when the start fails.
  fresh_as_user "$PLACE/$NAME" ldd ./vtl-deck
  found="$("${USER_CMD[@]}" 2>/dev/null | ldd_found)" || true
  elsewhere=()
  for lib in "${carried[@]}"; do
    where="$(awk -F '\t' -v n="$lib" '$1 == n { print $2 }' <<<"$found")"
    [ "$(realpath -m "$R$where")" = "$R$DIR/lib/$lib" ] || elsewhere+=("$lib at ${where:-nowhere}")
  done
  echo "bundle-check: $how: ldd finds $(( ${#carried[@]} - ${#elsewhere[@]} )) of the ${#carried[@]} bundled names in the bundle${elsewhere[*]:+, and $(IFS=';'; echo "${elsewhere[*]}" | sed 's/;/, /g')}"
  [ ${#elsewhere[@]} -eq 0 ] || fresh_die "$how: ldd finds bundled names outside the bundle"
  rm -f "$R$PLAYER_ENV"/*
  start_app
  wait_drawn "$how"
  loads_the_bundle "$how"
  # The start-up sound's player, started with the program's own environment.
  t0=$SECONDS
  until record="$(ls "$R$PLAYER_ENV" 2>/dev/null | head -n 1)" && [ -n "$record" ] && [ -s "$R$PLAYER_ENV/$record" ]; do
    [ $(( SECONDS - t0 )) -lt "$WAIT" ] || fresh_die "$how: the program started no sound player in $WAIT s"
    sleep 0.2
  done
  if ! cmp -s <(sort -z "/proc/$running/environ") <(sort -z "$R$PLAYER_ENV/$record"); then
    diff <(sort -z "/proc/$running/environ" | tr '\0' '\n') <(sort -z "$R$PLAYER_ENV/$record" | tr '\0' '\n') >&2 || true
    fresh_die "$how: the sound player got another environment than the program (above: < the program's, > the player's)"
  fi
  echo "bundle-check: $how: the sound player got the program's environment as given"
  stop_running
done
USER_ENV=()

# ---- the menu entry -------------------------------------------------------------
fresh_as_user . "./$PLACE/$NAME/menu-entry.sh"
"${USER_CMD[@]}" || fresh_die "menu-entry.sh failed"
entry="$HOME_DIR/.local/share/applications/vantilane.desktop"
[ -f "$R$entry" ] && [ -f "$R$HOME_DIR/.local/share/icons/hicolor/256x256/apps/vtl-deck.png" ] \
  || fresh_die "menu-entry.sh wrote no entry or no icon in $HOME_DIR/.local/share"
for launcher in "gio launch" dex; do
  # shellcheck disable=SC2086  # the launcher is a command line
  fresh_as_user . $launcher "$entry"
  "${USER_CMD[@]}" >"$LOG" 2>&1 || { cat "$LOG" >&2; fresh_die "$launcher refuses the menu entry"; }
  wait_drawn "$launcher"
  # The entry and the window name each other: the window's class (SDL
  # gives the Wayland app id the same name) is the entry's file name and
  # its StartupWMClass.
  class="$(xprop -display "$DISP" -id "$(fresh_window)" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\1 \2/p')"
  read -r instance class <<<"$class"
  wm_class="$(sed -n 's/^StartupWMClass=//p' "$R$entry")"
  [ -n "$class" ] && [ "$instance" = "$class" ] && [ "$wm_class" = "$class" ] && [ "$(basename "$entry")" = "$class.desktop" ] \
    || fresh_die "$launcher: the window's class is «$instance» «$class», the entry is $(basename "$entry") with StartupWMClass «$wm_class»"
  echo "bundle-check: $launcher: the window's class $class is the entry's name and StartupWMClass"
  stop_running
done
EOF

run_inside() {
  in_ns --net bash "$WORK/inside.sh" "$1" "$R" "$USER_NAME" "$PLACE" "$NAME" "$VERSION" "$WAIT" \
    "$REPO/scripts/fresh-root.sh" "$OLD_DIR" "$OVERLAY" "$PLAYER_ENV"
}

phase "the bundle as $USER_NAME in the root (loopback only)"
run_inside plain || fresh_die "the bundle does not run in the fresh Debian 13 root"
phase_done "run"

phase "the update from the bundle, from a release host on loopback"
echo "$NEXT" >"$UPDATE/next"
run_inside update || fresh_die "the bundle does not update itself in the root"
phase_done "update"

# ---- the root's own copies, and an older Debian's -------------------------------
phase "the root's own copies of the bundled names, and $OLDER's in $OLD_DIR"
NEWER=trixie,trixie-updates,trixie-security
suite_apt apt-get "$NEWER" update >/dev/null || fresh_die "apt could not read trixie's lists"
suite_apt apt-get "$OLDER" update >/dev/null || fresh_die "apt could not read $OLDER's lists"

# The root's: every package of trixie that may hold a bundled name, the
# launchers of the menu entry, and what they need, installed by the root's
# apt.
mapfile -t own < <(suite_packages_of "$NEWER" "${CARRIED[@]}")
want=("${own[@]}" libglib2.0-bin dex)
APT_STATUS="$R/var/lib/dpkg/status" suite_apt apt-get "$NEWER" install -y -qq \
  --no-install-recommends --download-only "${want[@]}" >/dev/null || fresh_die "apt could not fetch ${want[*]}"
# The root's apt takes this apt's lists, of the same sources, and its
# packages, and installs them without the network.
find "$CACHE/apt/trixie/lists" -maxdepth 1 -type f -name '*_dists_*' -exec cp {} "$R/var/lib/apt/lists/" \;
while read -r pkg version arch; do
  cp "$CACHE/apt/trixie/archives/${pkg}_${version//:/%3a}_${arch}.deb" "$R/var/cache/apt/archives/"
done < <(APT_STATUS="$R/var/lib/dpkg/status" suite_apt apt-get "$NEWER" install -s \
  --no-install-recommends "${want[@]}" | sed -En 's/^Inst ([^ ]+) (\[[^]]*\] )?\(([^ ]+) .*\[([^]]+)\]\)$/\1 \3 \4/p')
cat >"$WORK/apt.sh" <<'EOF'
R="$1"
FRESH_NAME=bundle-check
. "$2"
shift 2
fresh_mount_system
DEBIAN_FRONTEND=noninteractive chroot "$R" apt-get install -y -qq --no-download --no-install-recommends "$@" >/dev/null
EOF
in_ns bash "$WORK/apt.sh" "$R" "$REPO/scripts/fresh-root.sh" "${want[@]}" \
  || fresh_die "the root's apt could not install ${want[*]}"
rm -f "$R/var/cache/apt/archives/"*.deb

# How many of the bundled names the folder `dir` holds, and which it lacks:
# sets HELD and LACKED.
held_names() {
  local name
  HELD=0 LACKED=()
  for name in "${CARRIED[@]}"; do
    if [ -e "$1/$name" ]; then HELD=$(( HELD + 1 )); else LACKED+=("$name"); fi
  done
}

# A set of copies with fewer bundled names than `floor` leaves the runs
# under Steam's library path less to compete with than they were made for.
held_at_least() {
  local floor="$1" what="$2"
  [ "$HELD" -ge "$floor" ] \
    || fresh_die "$what: $HELD of the ${#CARRIED[@]} bundled names, fewer than $floor" \
         "see which package of those that hold them is missing or renamed (lacked: ${LACKED[*]})"
}

# The root's own copies: 31 of the 37 bundled names. Trixie lacks only
# those whose soname moved on since Debian 12: ICU 76's libicuuc and
# libicudata, OpenLDAP 2.6's libldap.so.2 and liblber.so.2,
# libunistring.so.5 and libzip.so.5.
ROOT_FLOOR=31
held_names "$R/usr/lib/x86_64-linux-gnu"
held_at_least "$ROOT_FLOOR" "the root's own copies"
echo "bundle-check: the root has its own copy of $HELD of the ${#CARRIED[@]} bundled names (at least $ROOT_FLOOR), from ${#own[@]} packages; not of ${LACKED[*]:-none}"

# The older release's: the packages that may hold the bundled names and
# everything they depend on, unpacked; each library of theirs is copied into
# OLD_DIR under its soname.
stage="$WORK/fs/$OLDER"
debs="$CACHE/apt/$OLDER/debs"
mkdir -p "$stage" "$debs" "$R$OLD_DIR"
mapfile -t old < <(suite_packages_of "$OLDER" "${CARRIED[@]}")
mapfile -t closure < <(suite_apt apt-cache "$OLDER" depends --recurse --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${old[@]}" | grep -v '^[ <]' | sort -u)
(cd "$debs" && suite_apt apt-get "$OLDER" download "${closure[@]}" >/dev/null) || fresh_die "apt could not fetch $OLDER's ${closure[*]}"
for pkg in "${closure[@]}"; do
  dpkg-deb -x "$(ls -v "$debs/${pkg}_"*.deb | tail -n 1)" "$stage"
done
while read -r file; do
  name="$(soname "$file")"
  [ -n "$name" ] && [ ! -e "$R$OLD_DIR/$name" ] || continue
  # Older copies of the machine's own stack never come before the machine's,
  # as in Steam's runtime; what the root lacks of it (libffi.so.7) comes.
  if bundle_leaves_to_machine "$name" && [ -e "$R/usr/lib/x86_64-linux-gnu/$name" ]; then continue; fi
  cp "$file" "$R$OLD_DIR/$name"
done < <(find "$stage/lib/x86_64-linux-gnu" "$stage/usr/lib/x86_64-linux-gnu" -maxdepth 1 -type f -name '*.so*' 2>/dev/null)
# The older copies: 29 of the 37. Bullseye has OpenSSL 1.1 (not libssl.so.3
# and libcrypto.so.3), ICU 67 and OpenLDAP 2.4, and neither spng nor toml++,
# which came with Debian 12.
OLDER_FLOOR=29
held_names "$R$OLD_DIR"
held_at_least "$OLDER_FLOOR" "$OLD_DIR, $OLDER's copies"
echo "bundle-check: $OLD_DIR holds $OLDER's copies of $HELD of the ${#CARRIED[@]} bundled names (at least $OLDER_FLOOR), $(ls "$R$OLD_DIR" | wc -l) libraries in all, from ${#closure[@]} packages; not of ${LACKED[*]:-none}"

# The stand-in sound player, first of the players the app looks for, keeps
# the environment it was started with (whole once it has its name); the user's settings turn the sounds
# on, so that the start-up sound starts it.
install -d -m 1777 "$R$PLAYER_ENV"
cat >"$R/usr/local/bin/pw-play" <<EOF
#!/bin/sh
cat /proc/\$\$/environ >"$PLAYER_ENV/.\$\$" && mv "$PLAYER_ENV/.\$\$" "$PLAYER_ENV/\$\$"
EOF
chmod 0755 "$R/usr/local/bin/pw-play"
install -d -o "$USER_ID" -g "$USER_ID" "$R/home/$USER_NAME/.config" "$R/home/$USER_NAME/.config/vantilane"
echo '{"sound": {"enabled": true}}' >"$R/home/$USER_NAME/.config/vantilane/deck.json"
chown "$USER_ID:$USER_ID" "$R/home/$USER_NAME/.config/vantilane/deck.json"
phase_done "copies"

phase "the bundle as Steam starts it, and from the menu entry (loopback only)"
run_inside steam || fresh_die "the bundle does not run as Steam starts it"
phase_done "steam"

echo "bundle-check: passed in $(( SECONDS - T0 )) s"
