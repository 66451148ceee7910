#!/usr/bin/env bash
# The bundle's menu-entry.sh from folders whose names need quoting: the entry
# it writes is valid, and gio and dex start the program beside the script,
# also after the folder moved and the script ran again. The entry is named
# as the window's app id and names its class; the entry of an earlier
# version goes, another of that name stays.
# Arguments: scripts/menu-entry.sh, deck/src/app/window.hpp.
set -euo pipefail
SCRIPT="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
APP_ID="$(sed -n 's/^ *std::string app_id = "\(.*\)";$/\1/p' "$2")"
[ -n "$APP_ID" ] || { echo "FAIL: no app_id in $2"; exit 1; }
ENTRY_NAME="$APP_ID.desktop"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
export HOME="$T/home" XDG_DATA_HOME="$T/data"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY

wrong=0
fail() { echo "FAIL: $*"; wrong=1; }

# A bundle folder at `dir`: the script, the icon, and a program that writes
# the place it was started as beside itself.
make_bundle() {
  mkdir -p "$1"
  cp "$SCRIPT" "$1/menu-entry.sh"
  printf '\x89PNG\r\n\x1a\n' >"$1/vtl-deck.png"
  printf '#!/bin/sh\nprintf "%%s" "$0" >"$(dirname "$0")/started"\n' >"$1/vtl-deck"
  chmod 0755 "$1/vtl-deck" "$1/menu-entry.sh"
}

# Whether `launcher` (a command line) starts the program in `dir`.
starts() {
  local dir="$1" i
  shift
  rm -f "$dir/started"
  "$@" "$XDG_DATA_HOME/applications/$ENTRY_NAME" >"$T/launch.log" 2>&1 || { cat "$T/launch.log"; return 1; }
  # Up to a minute: dex is a Python program, slow to start on a busy machine.
  for ((i = 0; i < 1200; i++)); do
    [ -s "$dir/started" ] && break
    sleep 0.05
  done
  [ "$(cat "$dir/started" 2>/dev/null)" = "$dir/vtl-deck" ] || { cat "$T/launch.log"; return 1; }
}

# Each folder name with the launchers that must start it. dex does not take
# the escapes inside double quotes (\" \` \$ \\), nor %% there; GLib looks
# the program up before it replaces %% by %. Both then name the wrong
# program; the entry still quotes as desktop entries are to quote.
names=(
  'vtl-deck-0.7.7'                   'gio dex'
  'Мои программы/vtl-deck-0.7.7'     'gio dex'
  "it's (a)&b;c#d~e*?<>| [x]=y"      'gio dex'
  "q\"uote \\back\\\\slash \$HOME \`tick\`" 'gio'
  'a%b %f'                           ''
)
for ((i = 0; i < ${#names[@]}; i += 2)); do
  name="${names[i]}"
  launchers="${names[i + 1]}"
  dir="$T/at/$name"
  make_bundle "$dir"
  (cd / && "$dir/menu-entry.sh" >/dev/null) || { fail "menu-entry.sh failed in «$name»"; continue; }
  entry="$XDG_DATA_HOME/applications/$ENTRY_NAME"
  out="$(desktop-file-validate "$entry" 2>&1)" || fail "the entry for «$name» is not valid: $out"
  grep -qx "StartupWMClass=$APP_ID" "$entry" || fail "the entry for «$name» does not name the window's class $APP_ID"
  cmp -s "$dir/vtl-deck.png" "$XDG_DATA_HOME/icons/hicolor/256x256/apps/vtl-deck.png" || fail "no icon for «$name»"
  for launcher in $launchers; do
    [ "$launcher" = gio ] && launcher="gio launch"
    # shellcheck disable=SC2086  # the launcher is a command line
    starts "$dir" $launcher || fail "$launcher does not start the program in «$name»"
  done
  # Moved, and the script run again from its new place.
  moved="$T/moved/$name"
  mkdir -p "$(dirname "$moved")"
  mv "$dir" "$moved"
  "$moved/menu-entry.sh" >/dev/null || { fail "menu-entry.sh failed after the move of «$name»"; continue; }
  if [ -n "$launchers" ]; then
    starts "$moved" gio launch || fail "gio launch does not follow the move of «$name»"
  fi
  rm -rf "$T/at" "$T/moved"
done

# A relative XDG_DATA_HOME is no place: the home's is used.
make_bundle "$T/b"
XDG_DATA_HOME=relative "$T/b/menu-entry.sh" >/dev/null || fail "menu-entry.sh failed with a relative XDG_DATA_HOME"
[ -f "$HOME/.local/share/applications/$ENTRY_NAME" ] || fail "a relative XDG_DATA_HOME did not fall back to the home"
[ ! -e "$T/b/relative" ] && [ ! -e relative ] || fail "a relative XDG_DATA_HOME was used"

# Beside no program it refuses, and writes nothing.
rm -rf "$XDG_DATA_HOME"
mkdir -p "$T/empty"
cp "$SCRIPT" "$T/empty/menu-entry.sh"
if "$T/empty/menu-entry.sh" 2>/dev/null; then fail "menu-entry.sh succeeded beside no program"; fi
[ ! -e "$XDG_DATA_HOME/applications/$ENTRY_NAME" ] || fail "menu-entry.sh wrote an entry beside no program"

# vtl-deck.desktop as an earlier version wrote it goes; one of the user's
# own of that name stays.
make_bundle "$T/c"
apps="$XDG_DATA_HOME/applications"
mkdir -p "$apps"
printf '[Desktop Entry]\nType=Application\nName=vantilane\nTryExec=%s\nExec="%s"\nIcon=vtl-deck\nTerminal=false\nCategories=Utility;\n' \
  "$T/old place/vtl-deck" "$T/old place/vtl-deck" >"$apps/vtl-deck.desktop"
"$T/c/menu-entry.sh" >/dev/null || fail "menu-entry.sh failed beside an earlier entry"
[ ! -e "$apps/vtl-deck.desktop" ] || fail "the earlier vtl-deck.desktop stayed beside $ENTRY_NAME"
[ -f "$apps/$ENTRY_NAME" ] || fail "no $ENTRY_NAME beside an earlier entry"
printf '[Desktop Entry]\nType=Application\nName=My deck tool\nExec=/opt/tool/vtl-deck\nIcon=vtl-deck\n' >"$apps/vtl-deck.desktop"
"$T/c/menu-entry.sh" >/dev/null || fail "menu-entry.sh failed beside the user's vtl-deck.desktop"
grep -qx 'Name=My deck tool' "$apps/vtl-deck.desktop" 2>/dev/null || fail "the user's own vtl-deck.desktop was removed"
exit "$wrong"
