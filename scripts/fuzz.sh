#!/usr/bin/env bash
# Builds the fuzz programs (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each of them from its seed
# corpus in fuzz/corpus/<name>. Inputs found on the way are collected in
# build/fuzz/corpus/<name>; a crash, a hang or a memory blow-up leaves its input
# in build/fuzz/artifacts/ and makes the script fail.
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [name...]
#
# N: seconds per program (default 20; the test script's short run). J: programs
# run at once (default 2). Names: the programs to run (default all of fuzz/),
# e.g. "line_diff". A long run by hand: scripts/fuzz.sh --seconds 1800 line_diff
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
jobs=2
names=()
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
if ((${#names[@]} == 0)); then
  for f in fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEL_FUZZ=ON -DCORVEL_BENCH=OFF -DCORVEL_WERROR=ON >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

dictionary() {
  case "$1" in
    argument_parser) echo fuzz/dict/arguments.dict ;;
    registry_address) echo fuzz/dict/address.dict ;;
    source_scanner | source_transform) echo fuzz/dict/swift.dict ;;
    theme_codec) echo fuzz/dict/theme.dict ;;
    registry_index | component_manifest | project_config | project_lock | json_document | transaction_journal)
      echo fuzz/dict/json.dict ;;
  esac
}

# Seeds kept elsewhere in the repository, read besides fuzz/corpus/<name>.
extra_seeds() {
  case "$1" in
    source_scanner | source_transform) echo examples/registry/components ;;
    theme_codec) echo examples/registry/themes ;;
  esac
}

# Runs one program; its log goes to build/fuzz/logs/<name>.log.
run() {
  local name="$1" dict
  mkdir -p "$build/corpus/$name" "$build/artifacts" "$build/logs"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-")
  dict=$(dictionary "$name")
  if [[ -n "$dict" ]]; then options+=(-dict="$dict"); fi
  # Two texts to compare: room for the memory bound to show.
  if [[ "$name" == line_diff ]]; then options+=(-max_len=65536); fi
  # shellcheck disable=SC2046
  "$build/fuzz_$name" "${options[@]}" "$build/corpus/$name" "fuzz/corpus/$name" $(extra_seeds "$name") \
    >"$build/logs/$name.log" 2>&1
}

# One line per program: executions per second, coverage, run length.
summary() {
  local name="$1" log="$build/logs/$1.log" status="$2"
  local runs time cov ft
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1 || true)
  time=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  if [[ "$status" == 0 ]]; then
    printf '%-22s ok      %8s exec/s  cov %6s  ft %6s  %5ss\n' "$name" "$(( ${runs:-0} / (${time:-0} > 0 ? time : 1) ))" \
      "${cov:-?}" "${ft:-?}" "${time:-?}"
  else
    printf '%-22s FAILED  (see %s)\n' "$name" "$log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|property failed|.*runtime error)' "$log" | head -5 | sed 's/^/    /' || true
  fi
}

failed=0
pids=()
running=()
for name in "${names[@]}"; do
  [[ -f "fuzz/$name.cpp" ]] || { echo "no fuzz program fuzz/$name.cpp" >&2; exit 2; }
  run "$name" &
  pids+=($!)
  running+=("$name")
  if ((${#pids[@]} >= jobs)); then
    status=0; wait "${pids[0]}" || status=$?
    summary "${running[0]}" "$status"; ((status == 0)) || failed=1
    pids=("${pids[@]:1}"); running=("${running[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  status=0; wait "${pids[$i]}" || status=$?
  summary "${running[$i]}" "$status"; ((status == 0)) || failed=1
done
exit "$failed"
