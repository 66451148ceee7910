#!/usr/bin/env bash
# Makes the release bundle for machines that have none of Debian 12's
# libraries, such as a Steam Deck: installs what is missing (deps.sh), builds
# the Release program in build/bundle and packs build/bundle/
# vtl-deck-<version>-x86_64.tar.gz, one folder vtl-deck-<version>/ with
#   vtl-deck          the program itself (no launcher script in front of it,
#                     so the file an update replaces is the one running),
#                     finding its libraries in lib/ beside it
#   lib/              every library it needs that a desktop does not bring
#                     (scripts/bundle-rule.sh), each finding its own
#                     dependencies beside itself
#   menu-entry.sh     puts the program in the application menu from wherever
#                     the folder lies (scripts/menu-entry.sh)
#   vtl-deck.png (the window's own icon), README.txt
# The library paths are DT_RPATHs, which the loader searches before
# LD_LIBRARY_PATH: Steam starts its shortcuts with a library path of its
# runtime and the machine, and a RUNPATH comes after it, so the program
# would run on libraries nobody built it with. The environment stays as
# given, and the programs the app starts get it unchanged.
# Before packing it checks the folder: nothing needs a newer C library or
# C++ runtime than Debian 12's, every file has its library path, the program binds every
# function at start, and every library any file needs is in lib/ or left to
# the machine by the rule.
# Build messages go to standard error; standard output is the archive's
# path alone, its last line.
#   CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: all cores)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/bundle"
. "$ROOT/scripts/bundle-rule.sh"

exec 3>&1 1>&2

die() {
  echo "bundle: $1" >&2
  [ $# -gt 1 ] && echo "bundle: to fix: $2" >&2
  exit 1
}

"$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVTL_TESTS=OFF -DVTL_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target vtl-deck

VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
[ -n "$VERSION" ] || die "no project version in $BUILD/CMakeCache.txt" "delete $BUILD and run this again"
PROGRAM="$BUILD/deck/vtl-deck"
said="$("$PROGRAM" --version)" || die "$PROGRAM --version failed"
[ "$said" = "vtl-deck $VERSION" ] || die "the program says «$said», the project's version is $VERSION"

NAME="vtl-deck-$VERSION"
OUT="$BUILD/out"
DIR="$OUT/$NAME"
LIB="$DIR/lib"
ARCHIVE="$BUILD/$NAME-x86_64.tar.gz"
rm -rf "$OUT" "$ARCHIVE"
mkdir -p "$LIB"

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }
rpath() { readelf -d "$1" | sed -n 's/.*(RPATH).*\[\(.*\)\]$/\1/p'; }
# The symbol versions a file asks of the libraries it needs, each once.
versions_needed() {
  readelf -V --wide "$1" | sed -n '/^Version needs section/,/^$/s/^ *0x[0-9a-f]*: *Name: \([^ ]*\) .*/\1/p' | sort -u
}

# ---- the files ---------------------------------------------------------------
cp "$PROGRAM" "$DIR/vtl-deck"
patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$DIR/vtl-deck"

# Where the loader finds each library on this machine, then the walk from the
# program's needs: a library the rule leaves to the machine brings its own
# dependencies there; every other one is copied under the name asked for and
# its own needs are walked in turn.
declare -A found=()
while read -r name arrow path _; do
  [ "$arrow" = "=>" ] || continue
  [ "$path" != "not" ] || die "this machine has no $name, which the program needs" "run ./scripts/deps.sh"
  found[$name]="$path"
done < <(ldd "$PROGRAM")
declare -A seen=()
mapfile -t queue < <(needed "$PROGRAM")
while [ ${#queue[@]} -gt 0 ]; do
  name="${queue[0]}"
  queue=("${queue[@]:1}")
  [ -z "${seen[$name]:-}" ] || continue
  seen[$name]=1
  bundle_leaves_to_machine "$name" && continue
  [ -n "${found[$name]:-}" ] || die "the loader did not say where $name is"
  cp -L "${found[$name]}" "$LIB/$name"
  chmod 0644 "$LIB/$name"
  patchelf --force-rpath --set-rpath '$ORIGIN' "$LIB/$name"
  mapfile -t -O ${#queue[@]} queue < <(needed "$LIB/$name")
done

# The icon the window embeds, taken from its source.
ICON_SRC="$ROOT/deck/src/app/window_icon.cpp"
hex="$(sed -n '/kIconPng\[\] = {/,/^};/p' "$ICON_SRC" | grep -o '0x[0-9a-fA-F][0-9a-fA-F]' | sed 's/^0x/\\x/' | tr -d '\n')"
printf "$hex" >"$DIR/vtl-deck.png"
[ "$(od -An -tx1 -N8 "$DIR/vtl-deck.png" | tr -d ' ')" = 89504e470d0a1a0a ] \
  && [ "$(od -An -tx1 -j16 -N8 "$DIR/vtl-deck.png" | tr -d ' ')" = 0000010000000100 ] \
  || die "$ICON_SRC holds no 256x256 PNG any more" "update the icon's extraction in this script"

cp "$ROOT/scripts/menu-entry.sh" "$DIR/menu-entry.sh"
chmod 0755 "$DIR/menu-entry.sh"

cat >"$DIR/README.txt" <<EOF
vantilane $VERSION for the Steam Deck and other x86-64 Linux desktops
======================================================================

This folder is the whole program: vtl-deck finds its libraries in lib/
beside it. It uses the machine's own C library and C++ runtime, graphics
driver, window system, sound, D-Bus, p11-kit and com_err, which every
desktop and SteamOS have.

Unpack it in your home folder:

    tar xzf $NAME-x86_64.tar.gz -C ~

Start it in Desktop Mode: open ~/$NAME in the file manager and start
vtl-deck, or from a terminal:

    ~/$NAME/vtl-deck

To have it in the application menu, run menu-entry.sh in this folder,
from the file manager or a terminal:

    ~/$NAME/menu-entry.sh

It writes the entry vantilane.desktop for the program where it lies now,
wherever that is, in place of the vtl-deck.desktop an earlier version
wrote; after moving the folder, run it again.

To use it in Game Mode, add it to Steam in Desktop Mode: in Steam,
Games > Add a Non-Steam Game to My Library... > Browse..., choose
~/$NAME/vtl-deck and press "Add Selected Programs". It then shows in the
library in Game Mode, where it starts in fullscreen.

The settings page's "deck components" section shows which helper programs
(sound player, recorder, media keys, typing, screenshots) are missing and
installs them; on SteamOS it opens the read-only root for that and closes
it again. Reading the controller needs access to its devices; the
project's README says how. An update from the settings page replaces the
vtl-deck file in this folder and keeps the old one as vtl-deck.old; lib/
stays as it is.
EOF

# ---- the checks --------------------------------------------------------------
problems=()
mapfile -t elves < <(cd "$DIR" && echo vtl-deck && ls lib | sed 's:^:lib/:')
for f in "${elves[@]}"; do
  while read -r version; do
    bundle_version_above_ceiling "$version" \
      && problems+=("$f needs $version, newer than Debian 12's (${BUNDLE_VERSION_CEILINGS[*]})")
  done < <(versions_needed "$DIR/$f")
  want='$ORIGIN'
  [ "$f" = vtl-deck ] && want='$ORIGIN/lib'
  has="$(rpath "$DIR/$f")"
  [ "$has" = "$want" ] || problems+=("$f has the library path «$has», not «$want»")
  readelf -d "$DIR/$f" | grep -q '(RUNPATH)' \
    && problems+=("$f has a RUNPATH, which comes after LD_LIBRARY_PATH and turns its RPATH off")
  while read -r dep; do
    [ -f "$LIB/$dep" ] || bundle_leaves_to_machine "$dep" || problems+=("$f needs $dep, which is neither in lib/ nor the machine's")
  done < <(needed "$DIR/$f")
done
# Full RELRO: the program binds every function at start.
readelf -d "$DIR/vtl-deck" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' \
  || problems+=("vtl-deck does not bind its functions at start (link it with -z now)")
readelf -lW "$DIR/vtl-deck" | grep -q 'GNU_RELRO' || problems+=("vtl-deck has no read-only relocations (link it with -z relro)")
if [ ${#problems[@]} -gt 0 ]; then
  printf 'bundle: %s\n' "${problems[@]}" >&2
  die "the bundle in $DIR is not sound: ${#problems[@]} problem(s) above" "fix the library rule in scripts/bundle-rule.sh or the build"
fi

tar -C "$OUT" --owner=0 --group=0 --numeric-owner --sort=name -czf "$ARCHIVE" "$NAME"
echo "bundle: $NAME with $(ls "$LIB" | wc -l) libraries, $(du -sh "$DIR" | cut -f1) unpacked, $(du -h "$ARCHIVE" | cut -f1) packed"
echo "$ARCHIVE" >&3
