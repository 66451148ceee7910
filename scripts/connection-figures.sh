#!/usr/bin/env bash
# Connection figures of vtl-deck: the real program with a paired computer
# online (the loopback fakes of bench/frame_probe/frame_fakes.cpp), one page
# at a time. For each page, over SPAN seconds after a settling time: the
# TCP connections the program opened to the computer and the requests it
# sent, both per minute. Runs in a loopback-only network namespace.
# Usage: scripts/connection-figures.sh [build dir (build/release)] [span s (60)]
#   VTL_FIGURES_BIN: another vtl-deck (an older build) with this build's fakes.
#   VTL_FIGURES_PAGES: the start pages to run (home visualizer by default).
#   VTL_FIGURES_KEEP: requests the computer serves on one kept-alive
#     connection before closing it (default 5, the fake's own; a large
#     number shows what the program alone does).
set -euo pipefail

BUILD="${1:-build/release}"
SPAN="${2:-60}"
SETTLE=5
BIN="${VTL_FIGURES_BIN:-$BUILD/deck/vtl-deck}"
FAKES="$BUILD/bench/vtl_frame_fakes"
for f in "$BIN" "$FAKES"; do
  [ -x "$f" ] || { echo "connection-figures: $f is missing (cmake --build $BUILD --target vtl-deck vtl_frame_fakes)" >&2; exit 1; }
done

# Only loopback may see the program's traffic (it also scans the LAN).
if [ -z "${VTL_FIGURES_NETNS:-}" ]; then
  exec unshare --net env VTL_FIGURES_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

WORK="$(mktemp -d)"
FPID=""
APID=""
cleanup() {
  [ -n "$APID" ] && kill -KILL "$APID" 2>/dev/null || true
  [ -n "$FPID" ] && kill "$FPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
BIN="$(realpath "$BIN")"

mkfifo "$WORK/fakes.in"
"$FAKES" "${VTL_FIGURES_KEEP:-5}" <"$WORK/fakes.in" >"$WORK/fakes.out" 2>/dev/null &
FPID=$!
exec 3>"$WORK/fakes.in"
for _ in $(seq 100); do [ "$(wc -l <"$WORK/fakes.out")" -ge 4 ] && break; sleep 0.1; done
COMPUTER="$(awk '$1 == "computer" { print $2 }' "$WORK/fakes.out")"
[ -n "$COMPUTER" ] || { echo "connection-figures: the fakes did not start" >&2; exit 1; }

# What reached the computer since the last count: "<connections> <requests>".
count() {
  local before
  before="$(grep -c '^traffic ' "$WORK/fakes.out" || true)"
  echo count >&3
  for _ in $(seq 100); do
    [ "$(grep -c '^traffic ' "$WORK/fakes.out" || true)" -gt "$before" ] && break
    sleep 0.05
  done
  grep '^traffic ' "$WORK/fakes.out" | tail -n1 | cut -d' ' -f2-
}

run_page() {
  local page="$1" home="$WORK/$1"
  mkdir -p "$home/.config/vantilane"
  printf '{"lang": "en", "onboarding_done": true, "last_page": "%s",
  "hosts": [{"id": "pc1", "name": "desk", "url": "%s", "token": "t"}], "active_host": "pc1"}\n' \
    "$page" "$COMPUTER" >"$home/.config/vantilane/deck.json"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 \
    "$BIN" --windowed >"$home/log.txt" 2>&1 </dev/null &
  APID=$!
  sleep "$SETTLE"
  count >/dev/null
  sleep "$SPAN"
  local got
  got="$(count)"
  kill -0 "$APID" 2>/dev/null || got="(the program ended early; log: $(tail -c 200 "$home/log.txt"))"
  # A closed connection lingers in TIME-WAIT for a minute.
  local waiting
  waiting="$(ss -Htan state time-wait | wc -l)"
  kill -TERM "$APID" 2>/dev/null || true
  wait "$APID" 2>/dev/null || true
  APID=""
  read -r conns reqs <<<"$got"
  printf '%-12s %12s %12s %14s\n' "$page" "$(awk -v n="$conns" -v s="$SPAN" 'BEGIN { printf "%.0f", n * 60 / s }')" \
    "$(awk -v n="$reqs" -v s="$SPAN" 'BEGIN { printf "%.0f", n * 60 / s }')" "$waiting"
}

printf "connection figures over %s s per page (after %s s of settling), %s, the computer closing a connection after %s requests; load average %s\n" \
  "$SPAN" "$SETTLE" "$BIN" "${VTL_FIGURES_KEEP:-5}" "$(cut -d" " -f1-3 /proc/loadavg)"
printf '%-12s %12s %12s %14s\n' page "conns/min" "requests/min" "time-wait now"
read -r -a PAGES <<<"${VTL_FIGURES_PAGES:-home visualizer}"
for page in "${PAGES[@]}"; do
  run_page "$page"
done
