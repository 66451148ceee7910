#!/bin/sh
# Puts vantilane in the application menu: writes vantilane.desktop into
# ${XDG_DATA_HOME:-~/.local/share}/applications, starting the vtl-deck that
# lies beside this script, and the icon into the hicolor theme. Run it from
# anywhere; run it again after moving the folder and the entry follows.
# The entry and the window name each other: its file is named as the
# window's Wayland app id, which GNOME and KWin look up, and its
# StartupWMClass is the window's X11 class. The vtl-deck.desktop that
# earlier versions wrote goes.
# The release bundle carries it; the entry names the program by its absolute
# place, quoted as desktop entries quote it, so that any launcher starts it
# whatever the folder's name.
set -eu

die() {
  echo "menu-entry: $1" >&2
  [ $# -gt 1 ] && echo "menu-entry: to fix: $2" >&2
  exit 1
}

# The folder of this script, every symlink resolved; the x keeps a name that
# ends in a newline whole through the command substitution.
here="$(cd -P -- "$(dirname -- "$0")" && pwd -P && echo x)" || die "cannot enter the folder of $0"
here="${here%?x}"
program="$here/vtl-deck"
[ -f "$program" ] && [ -x "$program" ] || die "there is no program $program" "run the menu-entry.sh that lies beside vtl-deck"
[ -f "$here/vtl-deck.png" ] || die "there is no icon $here/vtl-deck.png" "unpack the bundle again"

# A desktop entry is UTF-8 text of one line per key: a place that is not,
# or that holds a control character, cannot be written into one.
if ! printf '%s' "$program" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  die "the place «$program» is not UTF-8 text, which a desktop entry cannot name" "move the folder to a place whose name is UTF-8"
fi
case "$program" in
  *[[:cntrl:]]*) die "the place «$program» holds a control character, which a desktop entry cannot name" "move the folder to a place without one" ;;
esac

# XDG_DATA_HOME counts only when it is an absolute place.
data="${XDG_DATA_HOME:-}"
case "$data" in
  /*) ;;
  *)
    [ -n "${HOME:-}" ] || die "neither XDG_DATA_HOME nor HOME names a place for the entry" "set HOME"
    data="$HOME/.local/share"
    ;;
esac
apps="$data/applications"
icons="$data/icons/hicolor/256x256/apps"
mkdir -p -- "$apps" "$icons" || die "cannot make $apps and $icons"

# Exec's argument in double quotes, where \ " ` $ take a backslash, then
# the string's own escape doubling every backslash; % is a field code.
exec_arg="$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g'; echo x)"
exec_arg="${exec_arg%x}"
# TryExec is a plain string: only the backslash is escaped.
try_exec="$(printf '%s' "$program" | sed -e 's/\\/\\\\/g'; echo x)"
try_exec="${try_exec%x}"

# The window's class and app id (deck/src/app/window.hpp).
app_id=vantilane
entry="$apps/$app_id.desktop"
tmp="$apps/.$app_id.desktop.$$"
trap 'rm -f -- "$tmp" "$icons/.vtl-deck.png.$$"' EXIT
cat >"$tmp" <<EOF
[Desktop Entry]
Type=Application
Name=vantilane
TryExec=$try_exec
Exec="$exec_arg"
Icon=vtl-deck
StartupWMClass=$app_id
Terminal=false
Categories=Utility;
EOF
cp -- "$here/vtl-deck.png" "$icons/.vtl-deck.png.$$"
chmod 0644 -- "$tmp" "$icons/.vtl-deck.png.$$"
mv -f -- "$icons/.vtl-deck.png.$$" "$icons/vtl-deck.png"
mv -f -- "$tmp" "$entry"
trap - EXIT
# The entry of an earlier version, known by what it wrote, so that the menu
# does not show two; an entry of that name that is not ours stays.
old="$apps/vtl-deck.desktop"
if [ -f "$old" ] && grep -qx 'Name=vantilane' "$old" && grep -qx 'Icon=vtl-deck' "$old" \
  && grep -q '^TryExec=.*/vtl-deck$' "$old"; then
  rm -f -- "$old"
fi
printf "menu-entry: %s starts %s\n" "$entry" "$program"
