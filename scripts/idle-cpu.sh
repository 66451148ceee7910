#!/usr/bin/env bash
# Idle CPU of vtl-deck: the program runs for a while under Xvfb with nothing
# animating, and its own CPU time (user + system) is compared with the wall
# time. Usage: scripts/idle-cpu.sh [path/to/vtl-deck] [seconds]
set -euo pipefail

BIN="${1:-build/release/deck/vtl-deck}"
SECS="${2:-10}"
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is missing (scripts/deps.sh installs it)" >&2; exit 1; }

WORK="$(mktemp -d)"
XPID=""
APID=""
cleanup() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A display number nobody uses.
DISP=":$(( 90 + RANDOM % 100 ))"
Xvfb "$DISP" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
sleep 1

# Nothing animating: the visualizer strip of the top bar is switched off.
mkdir -p "$WORK/.config/vantilane"
printf '{"viz": {"enabled": false}}' >"$WORK/.config/vantilane/deck.json"

HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_CACHE_HOME="$WORK/.cache" XDG_DATA_HOME="$WORK/.local/share" \
  DISPLAY="$DISP" SDL_VIDEODRIVER=x11 "$BIN" --windowed >/dev/null 2>&1 &
APID=$!

# Start-up (fonts, first frames) is not idle time.
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$APID/stat"; }
HZ="$(getconf CLK_TCK)"
t0="$(ticks)"
sleep "$SECS"
t1="$(ticks)"
awk -v a="$t0" -v b="$t1" -v hz="$HZ" -v s="$SECS" \
  'BEGIN { printf "idle CPU over %d s: %.2f %% of a core (%d ticks)\n", s, 100 * (b - a) / hz / s, b - a }'
