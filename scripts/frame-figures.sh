#!/usr/bin/env bash
# Frame figures of vtl-deck: the real program with software GL against the
# loopback fakes (bench/frame_probe/frame_fakes.cpp), one scene at a time.
# For each scene, over SPAN seconds after a settling time: frames built and
# presented per second, the most frames built in any one second, CPU of the
# whole process in % of one core and of it the UI thread's and the software
# rasterizer threads' (llvmpipe), the longest gap between built frames, how
# long the program takes to end after SIGTERM, and the UI thread's CPU per
# built frame in ms.
# The notif_history_* scenes show the notifications page's history tab with
# 10, 200 and 1,000 notifications with pictures; idle, the 1,000 should build
# no more frames than the 10, each at most 1.5 × the UI time.
# The first row is the floor: a bare window on the same SDL2 + GL stack
# (bench/bare_window) that clears, draws one small moving quad and swaps
# whole frames 60 times a second, measured the same way in the same run.
# A preloaded probe (bench/frame_probe/frame_probe.cpp) counts the frames;
# nothing of the program is changed. Runs in a loopback-only network
# namespace.
# Usage: scripts/frame-figures.sh [build dir (build/release)] [span s (10)] [driver: x11 | offscreen | both (x11)]
#   VTL_FIGURES_BIN: another vtl-deck (an older build) with this build's probe and fakes.
#   VTL_FIGURES_SCENES: the scenes to run, by name (all by default).
#   VTL_WHOLE_REDRAW: passed on to the program: every frame is drawn whole.
#   VTL_KEPT_FRAME: passed on to the program: the picture is kept offscreen and
#     swapped whole even where the changed rectangle alone could be shown.
set -euo pipefail

BUILD="${1:-build/release}"
SPAN="${2:-10}"
DRIVERS="${3:-x11}"
[ "$DRIVERS" = both ] && DRIVERS="x11 offscreen"
SETTLE=4
BIN="${VTL_FIGURES_BIN:-$BUILD/deck/vtl-deck}"
PROBE="$BUILD/bench/libvtl_frame_probe.so"
FAKES="$BUILD/bench/vtl_frame_fakes"
BARE="$BUILD/bench/vtl_bare_window"
for f in "$BIN" "$FAKES" "$BARE"; do
  [ -x "$f" ] || { echo "frame-figures: $f is missing (cmake --build $BUILD --target vtl-deck vtl_frame_fakes vtl_frame_probe vtl_bare_window)" >&2; exit 1; }
done
[ -f "$PROBE" ] || { echo "frame-figures: $PROBE is missing (cmake --build $BUILD --target vtl_frame_probe)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "frame-figures: Xvfb is missing (scripts/deps.sh installs it)" >&2; exit 1; }

# Only loopback may see the program's traffic (it also scans the LAN).
if [ -z "${VTL_FIGURES_NETNS:-}" ]; then
  exec unshare --net env VTL_FIGURES_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

WORK="$(mktemp -d)"
XPID=""
FPID=""
APID=""
cleanup() {
  [ -n "$APID" ] && kill -KILL "$APID" 2>/dev/null || true
  [ -n "$FPID" ] && kill "$FPID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
BIN="$(realpath "$BIN")"
BARE="$(realpath "$BARE")"
PROBE="$(realpath "$PROBE")"

# The fakes: their addresses come first on their output; their input stays
# open until the script ends.
mkfifo "$WORK/fakes.in"
"$FAKES" <"$WORK/fakes.in" >"$WORK/fakes.out" 2>/dev/null &
FPID=$!
exec 3>"$WORK/fakes.in"
for _ in $(seq 100); do [ "$(wc -l <"$WORK/fakes.out")" -ge 4 ] && break; sleep 0.1; done
fake() { awk -v k="$1" '$1 == k { print $2 }' "$WORK/fakes.out"; }
COMPUTER="$(fake computer)"
HA="$(fake ha)"
HA_TOKEN="$(fake ha_token)"
UNREACHABLE="$(fake unreachable)"
[ -n "$UNREACHABLE" ] || { echo "frame-figures: the fakes did not start" >&2; exit 1; }

# Xvfb picks a free display itself: one of another run would be reachable
# through its socket file from this namespace too.
Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$WORK/display" >/dev/null 2>&1 &
XPID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "frame-figures: Xvfb did not start" >&2; exit 1; }
DISP=":$(head -n1 "$WORK/display")"

# The settings of a scene: a paired computer at $1, the start page $2, then
# more top-level keys ($3, JSON without braces).
config() {
  printf '{"lang": "en", "onboarding_done": true, "last_page": "%s",
  "hosts": [{"id": "pc1", "name": "desk", "url": "%s", "token": "t"}], "active_host": "pc1"%s}\n' \
    "$2" "$1" "${3:+, $3}"
}

# The full-screen button of the visualizer page at 1280 x 800.
VIZ_FULL_TAP="89,640"
# The history tab chip of the notifications page at 1280 x 800.
NOTIF_HISTORY_TAP="180,151"

read -r -a SCENES <<<"${VTL_FIGURES_SCENES:-bare_window idle_home home_online ha_spinner clock_face viz_fullscreen screen_stream notif_history_10 notif_history_200 notif_history_1000}"
scene_config() {
  case "$1" in
    idle_home) config "$UNREACHABLE" home ;;
    home_online) config "$COMPUTER" home ;;
    ha_spinner) config "$UNREACHABLE" ha "\"ha_url\": \"$HA\", \"ha_token\": \"$HA_TOKEN\"" ;;
    clock_face) config "$UNREACHABLE" clock ;;
    viz_fullscreen) config "$COMPUTER" visualizer '"viz": {"fps": 60}' ;;
    screen_stream) config "$COMPUTER" screen ;;
    notif_history_*) config "$(fake "notes${1#notif_history_}")" notifications ;;
  esac
}
scene_tap() {
  case "$1" in
    viz_fullscreen) echo "$VIZ_FULL_TAP,1.5" ;;
    notif_history_*) echo "$NOTIF_HISTORY_TAP,1.5" ;;
  esac
}

value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

# One scene under one driver; prints its row.
run_scene() {
  local scene="$1" driver="$2" home="$WORK/$1-$2"
  mkdir -p "$home/.config/vantilane"
  scene_config "$scene" >"$home/.config/vantilane/deck.json"
  local out="$home/probe.txt"
  local tap
  tap="$(scene_tap "$scene")"
  local cmd=("$BIN" --windowed)
  [ "$scene" = bare_window ] && cmd=("$BARE")
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
    DISPLAY="$DISP" SDL_VIDEODRIVER="$driver" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    VTL_PROBE_OUT="$out" VTL_PROBE_SETTLE_S="$SETTLE" VTL_PROBE_SPAN_S="$SPAN" VTL_PROBE_TAP="$tap" \
    LD_PRELOAD="$PROBE" "${cmd[@]}" >"$home/log.txt" 2>&1 </dev/null &
  APID=$!
  local limit=$((SETTLE + SPAN + 60))
  for _ in $(seq $((limit * 10))); do
    [ -s "$out" ] && break
    kill -0 "$APID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$out" ]; then
    kill -KILL "$APID" 2>/dev/null || true
    local status=0
    wait "$APID" 2>/dev/null || status=$?
    APID=""
    printf '%-18s %-9s  the program gave no figures (exit status %s; log: %s)\n' "$scene" "$driver" "$status" \
      "$(tail -c 200 "$home/log.txt")"
    return
  fi
  sleep 0.2
  # From SIGTERM to the end of the process, in ms (given up after 10 s).
  local t0 quit="> 10000"
  t0="$EPOCHREALTIME"
  kill -TERM "$APID" 2>/dev/null || true
  for _ in $(seq 2000); do
    if ! kill -0 "$APID" 2>/dev/null; then
      quit="$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (b - a) * 1000 }')"
      break
    fi
    sleep 0.005
  done
  kill -KILL "$APID" 2>/dev/null || true
  wait "$APID" 2>/dev/null || true
  APID=""
  local per_frame
  per_frame="$(awk -v c="$(value main_cpu_pct "$out")" -v f="$(value built_fps "$out")" \
    'BEGIN { if (f > 0) printf "%.2f", c * 10 / f; else print "-" }')"
  printf '%-18s %-9s %8s %8s %6s %8s %8s %8s %8s %8s %8s\n' "$scene" "$driver" "$(value built_fps "$out")" \
    "$(value shown_fps "$out")" "$(value peak_built_in_1s "$out")" "$(value cpu_pct "$out")" \
    "$(value main_cpu_pct "$out")" "$(value raster_cpu_pct "$out")" "$(value longest_gap_ms "$out")" "$quit" \
    "$per_frame"
}

printf "frame figures over %s s per scene (after %s s of settling), software GL, %s%s%s; load average %s\n" "$SPAN" "$SETTLE" "$BIN" "${VTL_WHOLE_REDRAW+, every frame drawn whole}" "${VTL_KEPT_FRAME+, the picture kept offscreen}" "$(cut -d" " -f1-3 /proc/loadavg)"
printf '%-18s %-9s %8s %8s %6s %8s %8s %8s %8s %8s %8s\n' scene driver "built/s" "drawn/s" "peak" "cpu %" "main %" "raster %" "gap ms" "quit ms" "ui ms/f"
for driver in $DRIVERS; do
  for scene in "${SCENES[@]}"; do
    run_scene "$scene" "$driver"
  done
done
