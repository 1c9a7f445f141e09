#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in three passes:
#   1. GCC, plainly: every test.
#   2. clang with AddressSanitizer and UndefinedBehaviorSanitizer: every test, then the page
#      scanner fuzzer for a minute from its corpus.
#   3. GCC with ThreadSanitizer, without the desktop program: the engine, command-line and
#      end-to-end tests.
# LINKMOOR_SANITIZE=0 skips passes 2 and 3; LINKMOOR_TSAN=0 skips pass 3 only;
# LINKMOOR_FUZZ_SECONDS sets the fuzzing time (0 builds the fuzzer without running it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

jobs="$(nproc)"
echo "== build (GCC)"
bash scripts/build.sh build
echo "== test (GCC)"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${LINKMOOR_SANITIZE:-1}" = "0" ]; then exit 0; fi

echo "== build (clang, ASan, UBSan, fuzzer)"
bash scripts/build.sh build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLINKMOOR_SANITIZE=ON -DLINKMOOR_FUZZ=ON -DLINKMOOR_BENCH=OFF
echo "== test (clang, ASan, UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
fuzz_seconds="${LINKMOOR_FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" != "0" ]; then
    echo "== fuzz the page scanners for ${fuzz_seconds} s"
    # The corpus in the tree stays as it is; what the run finds goes to a scratch copy.
    corpus="$(mktemp -d)"
    trap 'rm -rf "$corpus"' EXIT
    cp app/engine/fuzz/corpus/* "$corpus"/
    ASAN_OPTIONS=detect_leaks=1 build-asan/app/engine/fuzz/LinkmoorParseFuzzer \
        -max_total_time="$fuzz_seconds" -max_len=65536 -timeout=10 \
        -artifact_prefix=build-asan/ "$corpus"
fi

if [ "${LINKMOOR_TSAN:-1}" = "0" ]; then exit 0; fi

echo "== build (GCC, TSan, engine and linkmoor-cli)"
bash scripts/build.sh build-tsan -DLINKMOOR_TSAN=ON -DLINKMOOR_DESKTOP=OFF -DLINKMOOR_BENCH=OFF
echo "== test (GCC, TSan)"
# Qt and GLib are not built for ThreadSanitizer, so what they do inside is left out
# (ignore_noninstrumented_modules) and Qt's own event dispatcher stands in for GLib's. The
# workers are plain threads, which the sanitizer follows; tests/tsan.supp says what remains.
QT_NO_GLIB=1 \
    TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$root/tests/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs"
