#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/) and runs each one for the given
# number of seconds (default 60), starting from a copy of its seed corpus
# fuzz/corpus/<target>/ (the repository's corpus only grows by hand).
# Exits non-zero when any target finds a crash or a broken property; the
# input that shows it is kept in build-fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [seconds]           every target
#   FUZZ_TARGETS="login chat_inbound" scripts/fuzz.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
ROOT=$(pwd)

scripts/setup.sh
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVURO_FUZZ=ON
fi
cmake --build "$BUILD" --target fuzzers

targets=${FUZZ_TARGETS:-$(ls fuzz/corpus)}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vuro-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=()
summary=()
for t in $targets; do
  exe="$ROOT/$BUILD/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "fuzz: no target $t" >&2; failed+=("$t"); continue; }
  mkdir -p "$scratch/$t" "$BUILD/findings/$t"
  cp -r "fuzz/corpus/$t/." "$scratch/$t/"
  echo "== fuzz_$t: ${SECONDS_EACH}s"
  log="$BUILD/findings/$t/last-run.log"
  status=0
  (cd "$scratch" && "$exe" -max_total_time="$SECONDS_EACH" -timeout=25 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$ROOT/$BUILD/findings/$t/" "$scratch/$t") >"$log" 2>&1 || status=$?
  # The last status line: "#<runs> DONE cov: <edges> ft: <features> corp: ..."
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  cov=$(echo "$last" | sed -nE 's/.* cov: ([0-9]+).*/\1/p')
  ft=$(echo "$last" | sed -nE 's/.* ft: ([0-9]+).*/\1/p')
  if [ "$status" -ne 0 ]; then
    grep -E 'ERROR|property failed|runtime error|SUMMARY' "$log" | head -5 >&2 || true
    echo "fuzz_$t: FOUND A FAULT (exit $status); input and log in $BUILD/findings/$t/" >&2
    failed+=("$t")
    summary+=("$(printf '%-18s %12s %8s %8s  %s' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" FAILED)")
  else
    summary+=("$(printf '%-18s %12s %8s %8s  %s' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" ok)")
  fi
done

echo
printf '%-18s %12s %8s %8s  %s\n' target executions cov ft result
printf '%s\n' "${summary[@]}"
total=$(echo $targets | wc -w)
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  echo "fuzz: $((total - ${#failed[@]})) passed, ${#failed[@]} failed"
  exit 1
fi
echo "fuzz: $total passed, 0 failed"
