#!/usr/bin/env bash
# Installs what is missing, builds, and runs linkmoor-cli's main job with any arguments given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build-release -DLINKMOOR_TESTS=OFF -DLINKMOOR_BENCH=OFF
exec ./build-release/app/cli/linkmoor-cli "$@"
