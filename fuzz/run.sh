#!/bin/sh
# Runs the fuzz targets of a clang fuzz build, one line per target: executions, coverage, and "clean" or the
# crashing input's path.
#   fuzz/run.sh BUILD_DIR SECONDS [NAME...]   fuzzes each target for SECONDS on a fresh copy of its seed corpus
#   fuzz/run.sh BUILD_DIR replay [NAME...]    runs each target once over its seed corpus, changing nothing
# NAME is a folder of fuzz/ (the target NAME_fuzz); without names every target runs. Exits 1 if any failed.
set -eu

[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR SECONDS|replay [NAME...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
mode=$2
shift 2
fuzz_dir=$(cd "$(dirname "$0")" && pwd)

names=$*
if [ -z "$names" ]; then
  for folder in "$fuzz_dir"/*/; do
    [ -f "$folder/CMakeLists.txt" ] && names="$names $(basename "$folder")"
  done
fi

# The figures of a libFuzzer log: executions, and the last "cov: N ft: M" as coverage and features.
figures() {
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)/\1/p' "$1" | tail -n 1)
  coverage=$(sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/coverage \1, features \2, /p' "$1" | tail -n 1)
  echo "${runs:-0} executions, $coverage"
}

# What ended a failed run: the input that libFuzzer saved, named by the seed it copies if there is one; else the log.
failure() {
  input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$1" | tail -n 1)
  [ -n "$input" ] || { echo "FAILED (log $1)"; return; }
  for seed in "$2"/*; do
    if cmp -s "$seed" "$input"; then input=$seed; break; fi
  done
  echo "FAILED on $input (log $1)"
}

# What the system libraries keep, and libsndfile's own leak, are not the targets' faults.
export LSAN_OPTIONS="suppressions=$fuzz_dir/../tests/support/lsan.supp:print_suppressions=0"

failed=0
for name in $names; do
  program="$build/bin/${name}_fuzz"
  seeds="$fuzz_dir/$name/corpus"
  work="$build/fuzz-runs/$name"
  [ -x "$program" ] || { echo "$name: no program $program (build it first)"; failed=1; continue; }
  [ -d "$seeds" ] || { echo "$name: no seed corpus $seeds"; failed=1; continue; }
  rm -rf "$work"
  mkdir -p "$work"
  # The arguments of this target's run.
  set -- -print_final_stats=1 -close_fd_mask=3 -timeout=25 -artifact_prefix="$work/"
  [ -f "$fuzz_dir/$name/$name.dict" ] && set -- "$@" -dict="$fuzz_dir/$name/$name.dict"
  if [ "$mode" = replay ]; then
    set -- "$@" -runs=0 "$seeds"
  else
    cp -R "$seeds" "$work/corpus"
    set -- "$@" -max_total_time="$mode" "$work/corpus"
  fi
  log="$work/log"
  if "$program" "$@" >"$log" 2>&1; then
    result=clean
  else
    result=$(failure "$log" "$seeds")
    failed=1
  fi
  echo "$name: $(figures "$log")$result"
done
exit $failed
