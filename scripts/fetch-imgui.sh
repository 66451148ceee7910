#!/usr/bin/env bash
# Fetches Dear ImGui 1.90.1 (Debian 13's source package) into build/_deps,
# checked against the known SHA-256 of its orig tarball. Reuses what is there.
# The package comes from the Debian archive this machine's apt uses (or
# VTL_DEBIAN_MIRROR), through apt's own proxy settings.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/debian-archive.sh"
DEPS="$ROOT/build/_deps"
VERSION="1.90.1+ds-1"
TARBALL="imgui_1.90.1+ds.orig.tar.xz"
SHA256="ecce377df0f90b292f15dcbd83d438bddc162b2388c881132bde18c787572a1c"
DEST="$DEPS/imgui-1.90.1"

die() {
  echo "fetch-imgui: $1" >&2
  [ $# -gt 1 ] && echo "fetch-imgui: to fix: $2" >&2
  exit 1
}

[ -f "$DEST/imgui.h" ] && [ -f "$DEST/.verified" ] && exit 0

mkdir -p "$DEPS"
sum_ok() { [ -f "$DEPS/$TARBALL" ] && echo "$SHA256  $DEPS/$TARBALL" | sha256sum -c --status; }

if ! sum_ok; then
  rm -f "$DEPS/$TARBALL"
  ARCHIVE="$(debian_archive)"
  [ -n "$ARCHIVE" ] || die "this machine's apt sources name no Debian archive with $(wanted_releases) main" \
    "set VTL_DEBIAN_MIRROR to the Debian archive's URI (http://<mirror>/debian)"
  APT="$(mktemp -d)"
  trap 'rm -rf "$APT"' EXIT
  mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $ARCHIVE trixie main" >"$APT/sources.list"
  OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o APT::Sandbox::User=root)
  echo "fetch-imgui: downloading the imgui $VERSION source package"
  apt-get "${OPTS[@]}" -qq --error-on=any update >/dev/null 2>"$APT/err" \
    || die "could not read the Debian 13 source list of $ARCHIVE: $(grep -m 1 '^E: ' "$APT/err" || tail -1 "$APT/err")" \
           "check the network (or set VTL_DEBIAN_MIRROR); if the signature is unknown, upgrade debian-archive-keyring"
  (cd "$APT" && apt-get "${OPTS[@]}" -qq source --download-only "imgui=$VERSION" >/dev/null 2>"$APT/err") \
    || die "apt-get source imgui=$VERSION failed: $(tail -1 "$APT/err")" "check the network and retry"
  mv "$APT/$TARBALL" "$DEPS/$TARBALL"
  sum_ok || { rm -f "$DEPS/$TARBALL"; die "$TARBALL does not match the expected SHA-256" "retry; if it persists the mirror serves a different file"; }
fi

rm -rf "$DEST"
tar -xJf "$DEPS/$TARBALL" -C "$DEPS" || die "could not unpack $TARBALL" "delete $DEPS and retry"
[ -f "$DEST/imgui.h" ] || die "unexpected layout in $TARBALL" "delete $DEPS and retry"
touch "$DEST/.verified"
echo "fetch-imgui: imgui 1.90.1 ready in $DEST"
