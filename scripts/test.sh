#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
#
# With VURO_CHECKS=1 (CI sets it) more stages follow: the Debian package is
# made, installed and started (scripts/package.sh); the whole tree is
# built again with AddressSanitizer and UndefinedBehaviorSanitizer (clang, in
# build-checked/, which also holds the fuzz targets) and every test runs once
# more there, where any sanitizer report fails the run; then each fuzz target
# runs for FUZZ_SECONDS (default 30) from its seed corpus (scripts/fuzz.sh).
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

[ "${VURO_CHECKS:-0}" = 1 ] || exit 0

echo "== the Debian package: made, installed, started"
scripts/package.sh

CHECKED=${CHECKED_BUILD_DIR:-build-checked}
ROOT=$(pwd)
if [ ! -f "$CHECKED/build.ninja" ]; then
  cmake -S . -B "$CHECKED" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVURO_FUZZ=ON -DVURO_BENCH=OFF
fi
cmake --build "$CHECKED"

# Every report stops the process that makes it and is also written to a file,
# so that one in a child process (the simulated service, say) is seen too.
reports="$ROOT/$CHECKED/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
echo "== the tests again, with AddressSanitizer and UndefinedBehaviorSanitizer"
status=0
(
  cd "$CHECKED"
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
  ctest --output-on-failure -j"$(nproc)" --timeout 900
) || status=$?
if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:" >&2
  for f in "$reports"/*; do
    echo "--- $f" >&2
    head -60 "$f" >&2
  done
  status=1
fi
[ "$status" -eq 0 ] || { echo "the sanitizer test run failed" >&2; exit 1; }

echo "== each fuzz target for ${FUZZ_SECONDS:-30} s"
env -u ASAN_OPTIONS -u UBSAN_OPTIONS FUZZ_BUILD_DIR="$CHECKED" \
  scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
