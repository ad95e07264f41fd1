#!/bin/sh
# Builds the Debian package from a build folder into a temporary folder and runs lintian on
# it: any error or warning fails. Usage: lintian_clean.sh BUILD_DIR
set -eu
build=$1
if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIPPED: lintian is not installed (scripts/bootstrap installs it)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarn-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
dpkg-deb --contents "$deb"
lintian --fail-on error,warning --display-info "$deb"
