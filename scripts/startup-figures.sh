#!/usr/bin/env bash
# Start-up figures of vtl-deck, measured on the real program under SDL's
# offscreen driver with software GL (LP_NUM_THREADS=0):
#   - process start to the first presented frame, with an empty cache folder
#     (cold: no font atlas, no GL shader cache) and with the one a previous
#     run left (warm): median of RUNS, the warm one also up to the window and
#     up to the GL context;
#   - after IDLE seconds on the home page: resident memory and its peak so
#     far, heap in use (mallinfo2 inside the process: in-use arena bytes plus
#     mmapped blocks), and the GL stack's part: resident pages of its mapped
#     libraries, and what resident memory and heap grew by while SDL brought
#     GL up;
#   - the floor, run between the warm runs: a bare window on the same SDL2 +
#     GL stack (bench/bare_window --once) that clears once and swaps;
#   - the drawn floor (bench/bare_window --once-drawn): the same window whose
#     one frame is drawn as a toolkit draws one (a textured, blended program,
#     a font-atlas-sized texture, the window covered in quads): what the
#     driver alone spends on a first frame; the app less this is its own part.
# A preloaded probe (bench/startup_probe) takes the figures; nothing of the
# program is changed. Runs in a loopback-only network namespace.
# With a PAGE the program opens on that page (a paired computer that does
# not answer, so that the start page is not the computers page).
# Usage: scripts/startup-figures.sh [build dir (build/release)] [runs (7)] [idle s (5)] [page]
#   VTL_FIGURES_BIN: another vtl-deck (an older build) with this build's probe and floor.
#   VTL_FIGURES_DRIVER=x11: under X11 (a private Xvfb) instead of SDL's offscreen driver.
set -euo pipefail

BUILD="${1:-build/release}"
RUNS="${2:-7}"
IDLE="${3:-5}"
PAGE="${4:-}"
BIN="${VTL_FIGURES_BIN:-$BUILD/deck/vtl-deck}"
PROBE="$BUILD/bench/libvtl_startup_probe.so"
BARE="$BUILD/bench/vtl_bare_window"
[ -x "$BIN" ] || { echo "startup-figures: $BIN is missing (cmake --build $BUILD --target vtl-deck)" >&2; exit 1; }
[ -x "$BARE" ] || { echo "startup-figures: $BARE is missing (cmake --build $BUILD --target vtl_bare_window)" >&2; exit 1; }
[ -f "$PROBE" ] || { echo "startup-figures: $PROBE is missing (cmake --build $BUILD --target vtl_startup_probe)" >&2; exit 1; }

# The program looks for computers on the LAN; nothing may leave loopback.
if [ -z "${VTL_FIGURES_NETNS:-}" ]; then
  exec unshare --net env VTL_FIGURES_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

WORK="$(mktemp -d)"
XPID=""
trap '[ -n "$XPID" ] && kill "$XPID" 2>/dev/null; rm -rf "$WORK"' EXIT
DRIVER="${VTL_FIGURES_DRIVER:-offscreen}"
DISP=""
if [ "$DRIVER" = x11 ]; then
  command -v Xvfb >/dev/null || { echo "startup-figures: Xvfb is missing (scripts/deps.sh installs it)" >&2; exit 1; }
  Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$WORK/display" >/dev/null 2>&1 &
  XPID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || { echo "startup-figures: Xvfb did not start" >&2; exit 1; }
  DISP=":$(head -n1 "$WORK/display")"
fi
BIN="$(realpath "$BIN")"
BARE="$(realpath "$BARE")"
PROBE="$(realpath "$PROBE")"

# One run in its own home; prints the probe's report. $1: home, $2: idle s,
# $3: "floor" or "drawn" for the bare window (--once, --once-drawn).
run_once() {
  local home="$1" idle="$2" out="$1/probe.txt"
  mkdir -p "$home"
  rm -f "$out"
  local args=(--windowed)
  local cmd="$BIN"
  if [ "${3:-}" = floor ] || [ "${3:-}" = drawn ]; then
    cmd="$BARE"
    args=(--once)
    [ "$3" = drawn ] && args=(--once-drawn)
  fi
  if [ -n "$PAGE" ]; then
    printf '{"hosts": [{"id": "desk", "name": "desk", "url": "http://127.0.0.1:9"}], "last_page": "%s"}\n' \
      "$PAGE" >"$home/deck.json"
    args+=(--config "$home/deck.json")
  fi
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
    DISPLAY="$DISP" SDL_VIDEODRIVER="$DRIVER" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 \
    VTL_PROBE_OUT="$out" VTL_PROBE_IDLE_S="$idle" LD_PRELOAD="$PROBE" VTL_PROBE_T0="$EPOCHREALTIME" \
    "$cmd" "${args[@]}" >/dev/null 2>&1 </dev/null || true
  [ -s "$out" ] || { echo "startup-figures: the program ended without a first frame" >&2; exit 1; }
  cat "$out"
}

value() { awk -v k="$1" '$1 == k { print $2 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cold=()
warm=()
warm_window=()
warm_context=()
for i in $(seq "$RUNS"); do
  cold+=("$(run_once "$WORK/cold$i" 0 | value first_frame_ms)")
done
floor=()
floor_window=()
floor_context=()
drawn=()
run_once "$WORK/warm" 0 >/dev/null
run_once "$WORK/floor" 0 floor >/dev/null
run_once "$WORK/drawn" 0 drawn >/dev/null
for i in $(seq "$RUNS"); do
  report="$(run_once "$WORK/warm" 0)"
  warm+=("$(value first_frame_ms <<<"$report")")
  warm_window+=("$(value window_ms <<<"$report")")
  warm_context+=("$(value gl_context_ms <<<"$report")")
  report="$(run_once "$WORK/floor" 0 floor)"
  floor+=("$(value first_frame_ms <<<"$report")")
  floor_window+=("$(value window_ms <<<"$report")")
  floor_context+=("$(value gl_context_ms <<<"$report")")
  drawn+=("$(run_once "$WORK/drawn" 0 drawn | value first_frame_ms)")
done
idle_report="$(run_once "$WORK/warm" "$IDLE")"
floor_report="$(run_once "$WORK/floor" "$IDLE" floor)"
drawn_report="$(run_once "$WORK/drawn" "$IDLE" drawn)"

printf 'first frame, cold caches:     %s ms (median of %s: %s)\n' \
  "$(printf '%s\n' "${cold[@]}" | median)" "$RUNS" "${cold[*]}"
printf 'first frame, warm caches:     %s ms (median of %s: %s)\n' \
  "$(printf '%s\n' "${warm[@]}" | median)" "$RUNS" "${warm[*]}"
printf '  of which to the window:     %s ms; to the GL context: %s ms (medians)\n' \
  "$(printf '%s\n' "${warm_window[@]}" | median)" "$(printf '%s\n' "${warm_context[@]}" | median)"
printf 'floor, a bare window:         %s ms (median of %s: %s)\n' \
  "$(printf '%s\n' "${floor[@]}" | median)" "$RUNS" "${floor[*]}"
printf '  of which to the window:     %s ms; to the GL context: %s ms (medians)\n' \
  "$(printf '%s\n' "${floor_window[@]}" | median)" "$(printf '%s\n' "${floor_context[@]}" | median)"
printf 'drawn floor, a toolkit frame: %s ms (median of %s: %s)\n' \
  "$(printf '%s\n' "${drawn[@]}" | median)" "$RUNS" "${drawn[*]}"
printf 'after %s s idle (warm start):\n' "$IDLE"
printf '  resident memory:            %s MB (peak %s MB, %s MB at the first frame)\n' "$(value rss_mb <<<"$idle_report")" \
  "$(value peak_rss_mb <<<"$idle_report")" "$(value first_frame_peak_rss_mb <<<"$idle_report")"
printf '  heap in use (mallinfo2):    %s MB\n' "$(value heap_mb <<<"$idle_report")"
printf '  GL libraries resident:      %s MB\n' "$(value gl_libs_rss_mb <<<"$idle_report")"
printf '  resident by kind:           GL libraries %s, the program %s, other libraries %s, no file %s MB\n' \
  "$(value gl_libs_rss_mb <<<"$idle_report")" "$(value program_rss_mb <<<"$idle_report")" \
  "$(value other_libs_rss_mb <<<"$idle_report")" "$(value anon_rss_mb <<<"$idle_report")"
printf '  GL bring-up, resident:      %s MB\n' "$(value gl_bringup_rss_mb <<<"$idle_report")"
printf '  GL bring-up, heap:          %s MB\n' "$(value gl_bringup_heap_mb <<<"$idle_report")"
for which in floor drawn; do
  report="$floor_report"
  label='the floor, resident:       '
  if [ "$which" = drawn ]; then
    report="$drawn_report"
    label='the drawn floor, resident: '
  fi
  printf '  %s %s MB (peak %s MB; heap %s MB)\n' "$label" "$(value rss_mb <<<"$report")" \
    "$(value peak_rss_mb <<<"$report")" "$(value heap_mb <<<"$report")"
  printf '    by kind:                  GL libraries %s, the program %s, other libraries %s, no file %s MB\n' \
    "$(value gl_libs_rss_mb <<<"$report")" "$(value program_rss_mb <<<"$report")" \
    "$(value other_libs_rss_mb <<<"$report")" "$(value anon_rss_mb <<<"$report")"
done
