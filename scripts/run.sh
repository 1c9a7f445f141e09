#!/usr/bin/env bash
# The main job: installs what is missing, builds, and maps the sample site shipped in data/sample,
# served on 127.0.0.1, into a localized project. With arguments, runs linkmoor-cli with them instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build-release -DLINKMOOR_TESTS=OFF -DLINKMOOR_BENCH=OFF
cli="$root/build-release/app/cli/linkmoor-cli"
if [ $# -gt 0 ]; then exec "$cli" "$@"; fi

work="$(mktemp -d)"
python3 tests/server/testserver.py --root data/sample >"$work/server.out" 2>"$work/server.err" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    port="$(awk '/^PORT /{print $2; exit}' "$work/server.out")"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "${port:-}" ] || { echo "the sample site server did not start" >&2; exit 1; }

projects="${LINKMOOR_PROJECT_DIR:-$HOME/Documents/Linkmoor}"
echo "Mapping the sample site at http://127.0.0.1:$port/ into $projects/Sample"
"$cli" quick Sample "http://127.0.0.1:$port/index.html" --project-dir "$projects" --mode localize --run
"$cli" status "$projects/Sample/Sample.lmp"
