#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plainly and once under ASan and UBSan.
# LINKMOOR_SANITIZE=0 skips the sanitizer pass.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

jobs="$(nproc)"
echo "== build"
bash scripts/build.sh build
echo "== test"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${LINKMOOR_SANITIZE:-1}" != "0" ]; then
    echo "== build (ASan, UBSan)"
    bash scripts/build.sh build-asan -DLINKMOOR_SANITIZE=ON -DLINKMOOR_BENCH=OFF
    echo "== test (ASan, UBSan)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi
