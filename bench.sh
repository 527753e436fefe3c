#!/usr/bin/env bash
# Measures full runs of tarvek2 on generated base folders of every size users
# have (a dealer with few accounts and many rows, and a dealer group with tens
# of thousands of accounts):
#   ./bench.sh [SIZE...]     SIZE: tiny, S, M, L or group (default: S M L group)
# Builds the release binaries into build-release, generates
# bench/data/<size>-<today> once per size, then reports for tarvek2 and for
# the reader benchmark (build-release/tarvek_read_bench, when it exists) the
# best wall time of three runs, the throughput and the peak resident memory,
# and the wall time of tarvek-explain (one account, and --totals) in the newest
# month against tarvek2 exporting that month alone.
# A program that fails or is missing is reported, and the others are still
# measured.
#
# Beside each size, the floor of the machine for that shape: reading its
# inputs once (cat, from the page cache) and writing its outputs durably (cp
# of the Export tree, each file and folder flushed), and tarvek2 on one core
# (taskset -c 0).
#
# Then the batch start over a root of BATCH_CUSTOMERS (default 200) customers
# of size BATCH_SIZE (default S, their inputs hard-linked): one run with
# --jobs 1, one with --jobs 2, and four runs --shard k/4 one after the other,
# whose sum is the work of the --jobs 1 run. BATCH_CUSTOMERS=0 skips it.
#
# Last, tarvek-status over a batch root of STATUS_CUSTOMERS (default 200)
# customers with twelve exported months each, XML files of about 2 MB (size
# L), against reading those XML files once with cat. STATUS_CUSTOMERS=0 skips
# it. The root takes some 5 GB below bench/data while it is measured.
set -uo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(S M L group)
for size in "${sizes[@]}"; do
  case "$size" in
    tiny|S|M|L|group) ;;
    *) echo "usage: ./bench.sh [tiny|S|M|L|group ...]" >&2; exit 2 ;;
  esac
done
# The reader benchmark may read the inputs once or once per month; set
# READ_PASSES to the number of times it reads them.
read_passes="${READ_PASSES:-1}"
runs=3

tarvek_install time

status=0
unbuilt=""
build=build-release
if ! tarvek_build "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEK_BENCH=ON -DTARVEK_TESTS=OFF; then
  echo "bench: the full build failed; building the measured programs one by one"
  status=1
  for target in tarvek2 tarvek_read_bench; do
    if ! cmake --build "$build" --target "$target" >/dev/null 2>&1; then
      echo "bench: $target does not build"
      unbuilt="$unbuilt $target "
    fi
  done
fi

today="$(date +%F)"

tmp="$(mktemp -d)"
batch=""
trap 'rm -rf "$tmp"; if [ -n "$batch" ]; then rm -rf "$batch"; fi' EXIT

# A command put before the measured program (taskset -c 0), or none.
run_prefix=()

# run_once PROGRAM LOG: runs PROGRAM in the base folder with an empty Export
# folder; sets run_secs, run_user (user seconds), run_kb (peak resident set in
# KiB) and run_rc.
run_once() {
  local prog="$1" log="$2" t0 t1
  rm -rf "$folder/Export"
  run_user=0
  if [ -x /usr/bin/time ]; then
    t0=$(date +%s%N)
    (cd "$folder" && exec /usr/bin/time -v -o "$tmp/time.txt" ${run_prefix[@]+"${run_prefix[@]}"} "$prog") \
      >"$log" 2>&1 </dev/null
    run_rc=$?
    t1=$(date +%s%N)
    run_secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    run_kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$tmp/time.txt")
    run_user=$(sed -n 's/.*User time (seconds): *//p' "$tmp/time.txt")
  else
    local out
    # Without GNU time the peak comes from the kernel's account of the child,
    # which keeps the interpreter's resident size from before the exec: peaks
    # below some 15 MiB are overstated.
    out=$(cd "$folder" && python3 -c '
import os, sys, time
fd = os.open(sys.argv[2], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
           (os.POSIX_SPAWN_DUP2, fd, 1), (os.POSIX_SPAWN_DUP2, fd, 2)]
t0 = time.perf_counter()
pid = os.posix_spawn(sys.argv[1], [sys.argv[1]], os.environ, file_actions=actions)
_, status, usage = os.wait4(pid, 0)
t1 = time.perf_counter()
print(os.waitstatus_to_exitcode(status), "%.3f" % (t1 - t0), usage.ru_maxrss)
' "$prog" "$log")
    read -r run_rc run_secs run_kb <<<"$out"
  fi
  run_kb="${run_kb:-0}"
}

# measure NAME PASSES [LABEL]: best of $runs runs of build-release/NAME; the
# throughput counts the input PASSES times; the user time is the best run's.
measure() {
  local name="$1" passes="$2" prog="$PWD/$build/$1" log="$tmp/$1.log" label="${3:-$1}"
  if [[ "$unbuilt" == *" $name "* ]]; then
    echo "$name: skipped, it does not build"
    return
  fi
  if [ ! -x "$prog" ]; then
    echo "$name: skipped, $build/$name does not exist"
    return
  fi
  local best="" user=0 peak=0 rc=0 i
  for i in $(seq "$runs"); do
    run_once "$prog" "$log"
    if [ "$run_rc" -ne 0 ]; then rc=$run_rc; fi
    if [ -z "$best" ] || awk -v a="$run_secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$run_secs"
      user="$run_user"
    fi
    if [ "$run_kb" -gt "$peak" ]; then peak="$run_kb"; fi
  done
  awk -v n="$label" -v s="$best" -v u="$user" -v bytes="$input_bytes" -v p="$passes" -v kb="$peak" -v r="$runs" 'BEGIN {
    tp = s > 0 ? p * bytes / s / 1e6 : 0
    printf "%s: wall %.3f s (best of %d), user %.2f s, throughput %.1f MB/s (%d x input / wall), peak RSS %.1f MiB\n",
           n, s, r, u, tp, p, kb / 1024 }'
  if [ "$rc" -ne 0 ]; then
    echo "  exit status $rc; last lines of its output:"
    tail -n 5 "$log" | sed 's/^/    /'
    status=1
  fi
}

# best_of COMMAND...: the best wall time in seconds of $runs runs, after one
# run that warms the page cache; sets best_secs and best_rc (the last status).
best_of() {
  local i t0 t1 secs
  best_secs=""
  "$@" >/dev/null 2>&1
  for i in $(seq "$runs"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    best_rc=$?
    t1=$(date +%s%N)
    secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    if [ -z "$best_secs" ] || awk -v a="$secs" -v b="$best_secs" 'BEGIN { exit !(a < b) }'; then
      best_secs="$secs"
    fi
  done
}

# explain_vs_export: on the folder just measured, with its months exported,
# the best wall time of tarvek-explain for one dealer account (that of the
# first balance row) and of --totals in the newest month, against tarvek2
# exporting that month alone (its XML file removed before each run).
explain_vs_export() {
  local explain_prog="$PWD/$build/tarvek-explain" tarvek2_prog="$PWD/$build/tarvek2" month year key xml
  if [ ! -x "$explain_prog" ] || [ ! -x "$tarvek2_prog" ]; then
    echo "tarvek-explain: skipped, $build/tarvek-explain or $build/tarvek2 does not exist"
    return
  fi
  month=$(date -d "$(date +%Y-%m-01) -1 month" +%Y-%m)
  year=${month%-*}
  xml="$folder/Export/$year/export_$month.xml"
  key=$(head -n 2 "$(ls "$folder"/data/GuV_Bilanz_Salden_*.csv | head -n 1)" | tail -n 1 | cut -d';' -f1)
  export_month() { rm -f "$xml"; (cd "$folder" && "$tarvek2_prog"); }
  best_of export_month
  local export_secs="$best_secs"
  best_of "$explain_prog" --month "$month" "$key" "$folder"
  local key_secs="$best_secs" key_rc="$best_rc"
  best_of "$explain_prog" --month "$month" --totals "$folder"
  awk -v k="$key_secs" -v t="$best_secs" -v e="$export_secs" -v key="$key" -v m="$month" -v r="$runs" 'BEGIN {
    printf "tarvek-explain in %s: one account (%s) %.3f s, --totals %.3f s; tarvek2 exporting that month alone %.3f s (best of %d)\n",
           m, key, k, t, e, r }'
  if [ "$key_rc" -ne 0 ] || [ "$best_rc" -ne 0 ]; then
    echo "  tarvek-explain failed"
    status=1
  fi
}

# floor_of_size: on the folder just exported, the best wall time of reading
# its inputs (cat, warm) and of writing its outputs durably (a copy of the
# Export tree, then sync of its file system).
floor_of_size() {
  local out_bytes out_files read_secs
  out_bytes=$(find "$folder/Export" -type f -print0 | xargs -0 cat | wc -c)
  out_files=$(find "$folder/Export" -type f | wc -l)
  best_of cat "$folder"/data/GuV_Bilanz_Salden_*.csv "$folder"/data/Kontenrahmen_uebersetzt.csv
  read_secs="$best_secs"
  # Each copied file and folder is flushed, as a run flushes its own (the
  # whole file system's flush would count other programs' writes).
  write_outputs() { rm -rf "$tmp/floor" && cp -r "$folder/Export" "$tmp/floor" && find "$tmp/floor" -exec sync {} +; }
  best_of write_outputs
  rm -rf "$tmp/floor"
  awk -v r="$read_secs" -v w="$best_secs" -v b="$out_bytes" -v f="$out_files" 'BEGIN {
    printf "floor: reading the inputs (cat) %.3f s; writing the outputs (%d bytes in %d files, cp and flush) %.3f s; sum %.3f s\n",
           r, b, f, w, r + w }'
}

# bench_size SIZE: generates the folder of SIZE once and measures tarvek2 and
# the reader on it.
bench_size() {
  local size="$1"
  folder="$PWD/bench/data/$size-$today"
  if [ ! -d "$folder/data" ]; then
    # Generated aside and moved into place, so that an interrupted generation
    # never leaves a half-written folder behind that would be taken as done.
    rm -rf "$folder.tmp"
    python3 bench/generate.py --size "$size" --date "$today" --out "$folder.tmp" >/dev/null || exit 1
    mv "$folder.tmp" "$folder"
  fi

  input_bytes=$(cat "$folder"/data/GuV_Bilanz_Salden_*.csv "$folder"/data/Kontenrahmen_uebersetzt.csv | wc -c)
  balance_rows=$(cat "$folder"/data/GuV_Bilanz_Salden_*.csv | wc -l)
  balance_files=$(ls "$folder"/data/GuV_Bilanz_Salden_*.csv | wc -l)
  balance_rows=$((balance_rows - balance_files))
  echo "data: $folder"
  echo "      $input_bytes bytes of input, $balance_rows balance rows in $balance_files files"

  measure tarvek2 12
  if [ -x "$PWD/$build/tarvek2" ]; then
    months=$(ls "$folder"/Export/*/export_*.xml 2>/dev/null | wc -l)
    echo "  months exported in the last run: $months of 12"
    floor_of_size
    if command -v taskset >/dev/null; then
      run_prefix=(taskset -c 0)
      measure tarvek2 12 "tarvek2 on one core (taskset -c 0)"
      run_prefix=()
    fi
  fi
  if [ -x "$PWD/$build/tarvek_read_bench" ]; then
    measure tarvek_read_bench "$read_passes"
    if [ -f "$tmp/tarvek_read_bench.log" ]; then
      tail -n 5 "$tmp/tarvek_read_bench.log" | sed 's/^/    /'
    fi
  else
    echo "tarvek_read_bench: skipped, $build/tarvek_read_bench does not exist yet"
  fi
  explain_vs_export
  rm -rf "$folder/Export"
}

for size in "${sizes[@]}"; do
  echo
  bench_size "$size"
done

# timed_batch ROOT ARGS...: runs tarvek ARGS in ROOT; adds its wall, user
# and system seconds to batch_wall, batch_cpu and takes the peak RSS into
# batch_kb.
timed_batch() {
  local root="$1" prog="$PWD/$build/tarvek" t0 t1 u=0 sy=0 kb=0; shift
  t0=$(date +%s%N)
  (cd "$root" && exec /usr/bin/time -f "%U %S %M" -o "$tmp/batch_time.txt" "$prog" "$@") \
    >"$tmp/batch.log" 2>&1 </dev/null || { echo "  tarvek $* failed:"; tail -n 3 "$tmp/batch.log"; status=1; }
  t1=$(date +%s%N)
  # The last line: a run that fails has its status on the line before.
  read -r u sy kb < <(tail -n 1 "$tmp/batch_time.txt")
  batch_wall=$(awk -v w="$batch_wall" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", w + (b - a) / 1e9 }')
  batch_cpu=$(awk -v c="$batch_cpu" -v u="$u" -v s="$sy" 'BEGIN { printf "%.2f", c + u + s }')
  [ "$kb" -gt "$batch_kb" ] && batch_kb="$kb"
  return 0
}

# batch_case: the batch start over BATCH_CUSTOMERS customers, with --jobs 1,
# --jobs 2 and four shards one after the other.
batch_case() {
  local count="${BATCH_CUSTOMERS:-200}" size="${BATCH_SIZE:-S}" root kunden k
  if [ "$count" -le 0 ] || [ ! -x "$PWD/$build/tarvek" ] || [ ! -x /usr/bin/time ]; then return; fi
  root="$PWD/bench/data/jobs-$size-$count-$today"
  if [ ! -d "$root/quillor" ]; then
    rm -rf "$root.tmp"
    python3 bench/generate.py --size "$size" --date "$today" --customers "$count" --link --out "$root.tmp" \
      >/dev/null || exit 1
    mv "$root.tmp" "$root"
  fi
  kunden="$root/quillor/Kunden"
  clear_batch() { find "$kunden" -mindepth 2 -maxdepth 2 -name Export -exec rm -rf {} +; }
  echo "batch root: $root"
  echo "      $count customers of size $size"
  for args in "--jobs 1" "--jobs 2" "shards"; do
    batch_wall=0 batch_cpu=0 batch_kb=0
    clear_batch
    if [ "$args" = shards ]; then
      for k in 0 1 2 3; do timed_batch "$root" --shard "$k/4"; done
      args="--shard k/4, k = 0..3 one after the other (sum)"
    else
      # shellcheck disable=SC2086
      timed_batch "$root" $args
    fi
    awk -v a="$args" -v w="$batch_wall" -v c="$batch_cpu" -v kb="$batch_kb" -v n="$count" 'BEGIN {
      printf "tarvek %s: wall %.3f s (%.1f ms a customer), cpu %.2f s, peak RSS %.1f MiB\n",
             a, w, 1000 * w / n, c, kb / 1024 }'
  done
  clear_batch
}

batch_case

cat_xml_files() { find "$1" -name 'export_*.xml' -print0 | xargs -0 cat; }

customers="${STATUS_CUSTOMERS:-200}"
status_prog="$PWD/$build/tarvek-status"
if [ "$customers" -gt 0 ] && [ -x "$status_prog" ] && [ -x "$PWD/$build/tarvek2" ]; then
  # One customer is exported by tarvek2; the others get copies of its XML
  # files (so that every file is read from its own pages) and hard links to
  # the rest of its folder. Made anew for every run and removed afterwards.
  batch="$PWD/bench/data/batch-$customers-$today"
  rm -rf "$batch"
  python3 bench/generate.py --size L --date "$today" --customers "$customers" --link --out "$batch" \
    | tail -n 1 || exit 1
  kunden="$batch/quillor/Kunden"
  src="$kunden/kunde_001/Export"
  tarvek2_prog="$PWD/$build/tarvek2"
  (cd "$kunden/kunde_001" && "$tarvek2_prog") || { echo "bench: tarvek2 failed on $kunden/kunde_001"; exit 1; }
  (cd "$src" && find . -name 'export_*.xml') >"$tmp/xml.list"
  for dir in "$kunden"/kunde_*; do
    [ "$dir" = "$kunden/kunde_001" ] && continue
    cp -al "$src" "$dir/Export"
    while read -r rel; do cp --remove-destination "$src/$rel" "$dir/Export/$rel"; done <"$tmp/xml.list"
  done
  xml_files=$(find "$kunden" -name 'export_*.xml' | wc -l)
  xml_bytes=$(cat_xml_files "$kunden" | wc -c)
  echo "status root: $batch"
  echo "      $customers customers, $xml_files XML files, $xml_bytes bytes of XML"
  best_of "$status_prog" "$batch"
  status_secs="$best_secs"
  status_rc="$best_rc"
  best_of cat_xml_files "$kunden"
  cat_secs="$best_secs"
  awk -v s="$status_secs" -v c="$cat_secs" -v b="$xml_bytes" -v r="$runs" 'BEGIN {
    tp = s > 0 ? b / s / 1e6 : 0
    ratio = c > 0 ? s / c : 0
    printf "tarvek-status: wall %.3f s (best of %d), %.0f MB/s of XML; cat of the XML files: %.3f s; ratio %.2f\n",
           s, r, tp, c, ratio }'
  if [ "$status_rc" -ne 0 ]; then
    echo "  exit status $status_rc: a month is not exported"
    status=1
  fi
  rm -rf "$batch"
fi
exit "$status"
