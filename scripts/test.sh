#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Tests run in a network
# namespace with only loopback up, so nothing they send can leave the machine.
# Then every fuzz target runs for VTL_FUZZ_SECONDS (default 15; 0 skips).
# VTL_JOBS caps build and test parallelism (default: every core).
# VTL_CONFIGURE_ONLY=1 stops once the build is configured.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/debug-asan"
JOBS="${VTL_JOBS:-$(nproc)}"

"$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVTL_SANITIZE=ON -DVTL_WERROR=ON \
  -DVTL_BUILTIN_UPDATE_BASE=https://127.0.0.1:8443 >/dev/null
[ -n "${VTL_CONFIGURE_ONLY:-}" ] && exit 0
cmake --build "$BUILD" -j"$JOBS"

# LeakSanitizer reports the GL driver's own allocations; leaks in our code
# are caught by the core suites, which load no driver.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
CTEST=(ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@")

if unshare --net true 2>/dev/null; then
  NS=(unshare --net)
elif unshare --net --map-root-user true 2>/dev/null; then
  NS=(unshare --net --map-root-user)
else
  echo "test: cannot create a network namespace (unshare --net)." >&2
  echo "test: to fix: run as root, or enable unprivileged user namespaces (sysctl kernel.unprivileged_userns_clone=1)" >&2
  exit 1
fi
"${NS[@]}" sh -c 'ip link set lo up && exec "$@"' sh "${CTEST[@]}"

FUZZ_SECONDS="${VTL_FUZZ_SECONDS:-15}"
if [ "$FUZZ_SECONDS" != 0 ]; then
  "$ROOT/scripts/fuzz.sh" "$FUZZ_SECONDS"
fi
