#!/usr/bin/env bash
# Builds the fuzz programs (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each of them from its seed
# corpus in fuzz/corpus/<name>. A find (a crash, a broken property, a hang or a
# memory blow-up) leaves its input in build/fuzz/artifacts/ and makes the script
# fail; copy it into fuzz/corpus/<name>/ so that every later run tries it again.
#
#   scripts/fuzz.sh [--jobs J] [name...]
#
# The test script's run: each program runs a fixed number of inputs (its row in
# `runs` below, about 20 seconds on an 8-core machine) from the fixed seed 1,
# starting from its seeds in one fixed order, and keeps no new input. One commit
# thus gives the same result and the same figures (inputs run, coverage) on
# every run and every machine, wherever the checkout lies (the build gives the
# compiler relative paths); only the seconds differ. That needs address
# randomisation off: where the system refuses (a container's default profile),
# the stage says so in one line and runs the same inputs with it on.
#
#   scripts/fuzz.sh --seconds N [--seed S] [--jobs J] [name...]
#
# Exploring by hand: each program runs for N seconds from a random seed (or S),
# and the inputs it finds on the way are collected in build/fuzz/corpus/<name>,
# where the next run goes on from them. A long run of one program:
#   scripts/fuzz.sh --seconds 1800 --jobs 1 line_diff
#
# J: programs run at once (default 2). Names: the programs to run (default all
# of fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=
seed=
jobs=2
names=()
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [[ -n "$seed" && -z "$seconds" ]]; then
  echo "--seed goes with --seconds; the fixed run always starts from seed 1" >&2
  exit 2
fi
if ((${#names[@]} == 0)); then
  for f in fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEL_FUZZ=ON -DCORVEL_BENCH=OFF -DCORVEL_WERROR=ON >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

# Inputs of the fixed run, per program: about 20 seconds each here.
runs() {
  case "$1" in
    base64) echo 2000000 ;;
    registry_address) echo 850000 ;;
    semantic_version) echo 750000 ;;
    project_config) echo 630000 ;;
    transaction_journal) echo 590000 ;;
    argument_parser) echo 500000 ;;
    project_lock) echo 460000 ;;
    theme_codec) echo 440000 ;;
    component_manifest) echo 310000 ;;
    source_transform) echo 290000 ;;
    json_document) echo 280000 ;;
    registry_index) echo 190000 ;;
    registry_signature) echo 56000 ;;
    registry_path) echo 49000 ;;
    line_diff) echo 40000 ;;
    source_scanner) echo 26000 ;;
    *) echo "no run count for $1 in scripts/fuzz.sh" >&2; return 1 ;;
  esac
}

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
  mkdir -p "$build/artifacts" "$build/logs"
  local options=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-")
  dict=$(dictionary "$name")
  if [[ -n "$dict" ]]; then options+=(-dict="$dict"); fi
  # Two texts to compare: room for the memory bound to show.
  if [[ "$name" == line_diff ]]; then options+=(-max_len=65536); fi
  local sources=("fuzz/corpus/$name")
  # shellcheck disable=SC2207
  sources+=($(extra_seeds "$name"))
  if [[ -n "$seconds" ]]; then
    mkdir -p "$build/corpus/$name"
    options+=(-max_total_time="$seconds")
    if [[ -n "$seed" ]]; then options+=(-seed="$seed"); fi
    "$build/fuzz_$name" "${options[@]}" "$build/corpus/$name" "${sources[@]}" >"$build/logs/$name.log" 2>&1
  else
    # A directory is read in the file system's order, which differs from one
    # machine to the next; the seeds go in as one list in a fixed order instead,
    # and no corpus directory is named, so nothing is read from earlier runs.
    mkdir -p "$build/seeds"
    local list="$build/seeds/$name.txt"
    find "${sources[@]}" -type f | LC_ALL=C sort | paste -sd, - | tr -d '\n' >"$list"
    # Naming a newly covered function reads the program's debug information,
    # which holds the checkout's folder, and what it allocates moves the heap.
    options+=(-seed=1 -runs="$(runs "$name")" -seed_inputs="@$list" -print_funcs=0)
    "${fixed_addresses[@]}" env -i PATH=/usr/bin:/bin \
      "$build/fuzz_$name" "${options[@]}" >"$build/logs/$name.log" 2>&1
  fi
}

# One line per program: inputs run, coverage (edges and features), inputs kept,
# and the seconds it took.
summary() {
  local name="$1" log="$build/logs/$1.log" status="$2"
  local done runs time cov ft corp
  done=$(grep '^Done [0-9]* runs in' "$log" | tail -1 || true)
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1/p' <<<"$done")
  time=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' <<<"$done")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  if [[ "$status" == 0 ]]; then
    printf '%-20s ok  %9s runs  cov %5s  ft %6s  corp %5s  %4ss\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
      "${corp:-?}" "${time:-?}"
  else
    printf '%-20s FAILED  (see %s)\n' "$name" "$log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|property failed|.*runtime error|INFO: Seed)' "$log" | head -6 |
      sed 's/^/    /' || true
  fi
}

# The mutations draw on the values the program compares, pointers among them:
# without address randomisation, and with one environment (which lies on the
# stack), the addresses are the same on every run. A system that will not turn
# it off (a container's default profile) still runs the same inputs.
fixed_addresses=(setarch "$(uname -m)" --addr-no-randomize)
if [[ -z "$seconds" ]] && ! "${fixed_addresses[@]}" true 2>/dev/null; then
  echo "Addresses are randomised here (the system refuses to turn that off): the figures may differ from run to run."
  fixed_addresses=()
fi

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
