#!/usr/bin/env bash
# Builds the Debian package of the programs from a build tree and prints its path.
# Usage: scripts/package.sh [BUILD-DIR]   (default: build; configured and built when needed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bash "$root/scripts/install-deps.sh" dpkg-dev
bash "$root/scripts/build.sh" "$build"
build="$(cd "$build" && pwd)"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
ls "$build"/package/*.deb
