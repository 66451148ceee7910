#!/usr/bin/env bash
# Home Assistant page figures of vtl-deck: the real program with software GL
# on the page of an own server, against a loopback home
# (bench/frame_probe/ha_fakes.cpp, made by bench/frame_probe/ha_home_fixture.hpp)
# of 50, 500, 2,000 and 5,000 entities whose first light flips every 2 s, so
# that every 4 s poll carries a change. Per home, over SPAN seconds after a
# settling time: the UI thread's CPU per built frame with no input (mean) and
# its worst frame (the one that applies a poll), the 95th percentile while the
# page scrolls under the mouse wheel, the resident memory and, against the
# smallest home of the same program, the memory per further entity.
# The preloaded probe (bench/frame_probe/frame_probe.cpp) measures; nothing of
# the program is changed. Runs in a loopback-only network namespace.
# Usage: scripts/ha-figures.sh [build dir (build/release)] [span s (10)]
#   VTL_FIGURES_BIN: the program measured (this build's vtl-deck by default).
#   VTL_FIGURES_BEFORE: another vtl-deck (an older build), measured in the same
#     run, home by home, before this one.
#   VTL_FIGURES_SIZES: the home sizes (50 500 2000 5000).
set -euo pipefail

BUILD="${1:-build/release}"
SPAN="${2:-10}"
SETTLE=10
BIN="${VTL_FIGURES_BIN:-$BUILD/deck/vtl-deck}"
BEFORE="${VTL_FIGURES_BEFORE:-}"
PROBE="$BUILD/bench/libvtl_frame_probe.so"
FAKES="$BUILD/bench/vtl_ha_fakes"
for f in "$BIN" "$FAKES" ${BEFORE:+"$BEFORE"}; do
  [ -x "$f" ] || { echo "ha-figures: $f is missing (cmake --build $BUILD --target vtl-deck vtl_ha_fakes vtl_frame_probe)" >&2; exit 1; }
done
[ -f "$PROBE" ] || { echo "ha-figures: $PROBE is missing (cmake --build $BUILD --target vtl_frame_probe)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "ha-figures: Xvfb is missing (scripts/deps.sh installs it)" >&2; exit 1; }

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
[ -n "$BEFORE" ] && BEFORE="$(realpath "$BEFORE")"
PROBE="$(realpath "$PROBE")"

# Started again when it has gone (another run's clean-up may end it).
start_x() {
  [ -n "$XPID" ] && kill -0 "$XPID" 2>/dev/null && return
  : >"$WORK/display"
  Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$WORK/display" >/dev/null 2>&1 &
  XPID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || { echo "ha-figures: Xvfb did not start" >&2; exit 1; }
  DISP=":$(head -n1 "$WORK/display")"
}
start_x

# The wheel turns over the tiles.
SCROLL_AT="700,560"

value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

# One run of program $1 ($2: its label) on the home at $3 with token $4;
# $5: idle or scroll. Leaves the probe's figures in $WORK/$2-$6-$5.txt ($6: size).
run_one() {
  local bin="$1" label="$2" ha="$3" token="$4" mode="$5" size="$6"
  local home="$WORK/$label-$size-$mode"
  mkdir -p "$home/.config/vantilane"
  printf '{"lang": "en", "onboarding_done": true, "last_page": "ha", "ha_url": "%s", "ha_token": "%s",
  "hosts": [{"id": "pc1", "name": "desk", "url": "http://127.0.0.1:9", "token": "t"}], "active_host": "pc1"}\n' \
    "$ha" "$token" >"$home/.config/vantilane/deck.json"
  local out="$WORK/$label-$size-$mode.txt" scroll=""
  start_x
  [ "$mode" = scroll ] && scroll="$SCROLL_AT"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
    DISPLAY="$DISP" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    VTL_PROBE_OUT="$out" VTL_PROBE_SETTLE_S="$SETTLE" VTL_PROBE_SPAN_S="$SPAN" VTL_PROBE_SCROLL="$scroll" \
    LD_PRELOAD="$PROBE" "$bin" --windowed >"$home/log.txt" 2>&1 </dev/null &
  APID=$!
  for _ in $(seq $(((SETTLE + SPAN + 60) * 10))); do
    [ -s "$out" ] && break
    kill -0 "$APID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$APID" 2>/dev/null || true
  wait "$APID" 2>/dev/null || true
  APID=""
  [ -s "$out" ] || echo "ha-figures: $label at $size entities ($mode) gave no figures: $(tail -c 200 "$home/log.txt")" >&2
  # Every poll changes a light, so a run without a built frame measured
  # nothing: the probe no longer sees the program's frames.
  [ ! -s "$out" ] || [ "$(value built_fps "$out")" != 0.0 ] ||
    echo "ha-figures: $label at $size entities ($mode): the probe saw no frame built" >&2
}

# Once more when the display went away during the run.
run() {
  run_one "$@"
  kill -0 "$XPID" 2>/dev/null || { rm -f "$WORK/$2-$6-$5.txt"; run_one "$@"; }
}

read -r -a SIZES <<<"${VTL_FIGURES_SIZES:-50 500 2000 5000}"
LABELS=(after)
[ -n "$BEFORE" ] && LABELS=(before after)
bin_of() { [ "$1" = before ] && echo "$BEFORE" || echo "$BIN"; }

printf "Home Assistant page figures over %s s per run (after %s s of settling), software GL, 1280x800; load average %s\n" \
  "$SPAN" "$SETTLE" "$(cut -d" " -f1-3 /proc/loadavg)"
[ -n "$BEFORE" ] && printf "before: %s\n" "$BEFORE"
printf "after:  %s\n" "$BIN"
printf '%-7s %9s %6s %10s %9s %10s %10s %8s %10s\n' build entities "JSON/e" "idle ms" "built/s" "poll ms" "scroll p95" "RSS MB" "KB/entity"
declare -A BASE_RSS
for size in "${SIZES[@]}"; do
  mkfifo "$WORK/fakes-$size.in"
  "$FAKES" "$size" <"$WORK/fakes-$size.in" >"$WORK/fakes-$size.out" 2>/dev/null &
  FPID=$!
  exec 3>"$WORK/fakes-$size.in"
  for _ in $(seq 300); do [ "$(wc -l <"$WORK/fakes-$size.out")" -ge 3 ] && break; sleep 0.1; done
  HA="$(value ha "$WORK/fakes-$size.out")"
  TOKEN="$(value ha_token "$WORK/fakes-$size.out")"
  BYTES="$(value bytes_per_entity "$WORK/fakes-$size.out")"
  [ -n "$TOKEN" ] || { echo "ha-figures: the home of $size entities did not start" >&2; exit 1; }
  for label in "${LABELS[@]}"; do
    run "$(bin_of "$label")" "$label" "$HA" "$TOKEN" idle "$size"
    run "$(bin_of "$label")" "$label" "$HA" "$TOKEN" scroll "$size"
    idle="$WORK/$label-$size-idle.txt"
    scroll="$WORK/$label-$size-scroll.txt"
    rss="$(value rss_kb "$idle")"
    [ -z "${BASE_RSS[$label]:-}" ] && BASE_RSS[$label]="$rss" && BASE_SIZE="$size"
    per="-"
    [ "$size" != "$BASE_SIZE" ] && per="$(awk -v a="$rss" -v b="${BASE_RSS[$label]}" -v n="$size" -v m="$BASE_SIZE" \
      'BEGIN { printf "%.2f", (a - b) / (n - m) }')"
    printf '%-7s %9s %6s %10s %9s %10s %10s %8s %10s\n' "$label" "$size" "$BYTES" "$(value ui_ms_mean "$idle")" \
      "$(value built_fps "$idle")" "$(value ui_ms_worst "$idle")" "$(value ui_ms_p95 "$scroll")" \
      "$(awk -v a="$rss" 'BEGIN { printf "%.1f", a / 1024 }')" "$per"
  done
  exec 3>&-
  wait "$FPID" 2>/dev/null || true
  FPID=""
done
