#!/usr/bin/env bash
# Installs nginx and wrk when missing, builds linkmoor-cli, and runs the serving benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
missing=()
for p in nginx wrk; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build-release" -DLINKMOOR_TESTS=OFF -DLINKMOOR_BENCH=OFF
exec python3 "$root/bench/serve/servebench.py" "$root/build-release/app/cli/linkmoor-cli" "$@"
