#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz and runs each of them.
#
#   ./fuzz.sh            every target for 60 seconds
#   ./fuzz.sh 300        every target for 300 seconds
#   ./fuzz.sh --smoke    every target for 5 seconds (test.sh runs this)
#
# The build lives in build-fuzz (TARVEK_FUZZ_BUILD=DIR chooses another) and
# is configured with clang: libFuzzer exists only there, so the configure
# passes -DCMAKE_CXX_COMPILER=clang++ -DTARVEK_FUZZ=ON, and
# tests/fuzz/fuzz_targets.cmake builds the core library with
# -fsanitize=fuzzer-no-link,address,undefined and each target with
# -fsanitize=fuzzer,address,undefined.
#
# Each target starts from its seed corpus tests/fuzz/corpus/<target>/ (also
# the place of regression inputs), copied to build-fuzz/fuzz-work/<target>/
# so that the inputs a run finds do not flood the repository. Targets run
# side by side, as many at once as there are cores (TARVEK_FUZZ_JOBS=N sets
# it); TARVEK_FUZZ_TARGETS="fuzz_a fuzz_b" runs only those. A crash, hang, leak, sanitizer report or broken property is a
# finding: the input lands in build-fuzz/fuzz-work/<target>/artifacts/, the
# end of the target's log is printed, and the script exits with status 1.
# Replay one input with: build-fuzz/<target> FILE
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh

usage() { echo "usage: $0 [SECONDS | --smoke]" >&2; exit 2; }
seconds=60
case "${1:-}" in
  "") ;;
  --smoke) seconds=5 ;;
  -h|--help) usage ;;
  *[!0-9]*) usage ;;
  *) seconds="$1" ;;
esac
[ "$#" -le 1 ] || usage
[ "$seconds" -gt 0 ] || usage

tarvek_install clang libclang-rt-14-dev

build="${TARVEK_FUZZ_BUILD:-build-fuzz}"
tarvek_build "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEK_FUZZ=ON -DTARVEK_TESTS=OFF

targets=()
if [ -n "${TARVEK_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$TARVEK_FUZZ_TARGETS"
else
  for src in tests/fuzz/fuzz_*.cc; do
    targets+=("$(basename "$src" .cc)")
  done
fi
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets in tests/fuzz" >&2; exit 1; }

jobs="${TARVEK_FUZZ_JOBS:-$(nproc)}"
work="$build/fuzz-work"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# run_target NAME: one fuzzing session; leaves log, rc and elapsed seconds
# in the target's work folder.
run_target() {
  local t="$1" dir="$work/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [ -d "tests/fuzz/corpus/$t" ]; then cp -r "tests/fuzz/corpus/$t/." "$dir/corpus/"; fi
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$dir/artifacts/")
  if [ -f "tests/fuzz/$t.dict" ]; then args+=(-dict="tests/fuzz/$t.dict"); fi
  local start=$SECONDS rc=0
  "$build/$t" "${args[@]}" "$dir/corpus" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/rc"
  echo $((SECONDS - start)) >"$dir/elapsed"
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait

stat_of() { sed -n "s/^stat::$2: *//p" "$work/$1/log" | tail -1; }

status=0
printf '%-24s %14s %8s %10s %8s  %s\n' target executions seconds "execs/s" corpus result
for t in "${targets[@]}"; do
  dir="$work/$t"
  rc=$(cat "$dir/rc" 2>/dev/null || echo 1)
  execs=$(stat_of "$t" number_of_executed_units)
  rate=$(stat_of "$t" average_exec_per_sec)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  result=ok
  if [ "$rc" != 0 ]; then result="FINDING (exit $rc)"; status=1; fi
  printf '%-24s %14s %8s %10s %8s  %s\n' "$t" "${execs:-?}" "$(cat "$dir/elapsed")" "${rate:-?}" "$corpus" "$result"
done

if [ "$status" != 0 ]; then
  for t in "${targets[@]}"; do
    dir="$work/$t"
    [ "$(cat "$dir/rc" 2>/dev/null || echo 1)" = 0 ] && continue
    echo
    echo "=== $t: finding; inputs kept in $dir/artifacts/:"
    ls -l "$dir/artifacts/" || true
    echo "--- end of $dir/log:"
    tail -n 60 "$dir/log"
  done
  echo
  echo "fuzzing found a problem (replay: $build/<target> <artifact>)" >&2
fi
exit "$status"
