#!/usr/bin/env bash
# Installs what is missing, builds the Release app and starts it. Arguments
# are passed to vtl-deck.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/release"

"$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVTL_TESTS=OFF -DVTL_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target vtl-deck
exec "$BUILD/deck/vtl-deck" "$@"
