#!/usr/bin/env bash
# Installs nginx and wrk when missing, builds linkmoor-cli, and runs the serving benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bash "$root/scripts/install-deps.sh" nginx wrk
bash "$root/scripts/build.sh" "$root/build-release" -DLINKMOOR_TESTS=OFF -DLINKMOOR_BENCH=OFF
exec python3 "$root/bench/serve/servebench.py" "$root/build-release/app/cli/linkmoor-cli" "$@"
