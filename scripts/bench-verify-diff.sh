#!/usr/bin/env bash
# Times the corvel binary's verify and diff as whole processes next to
# sha256sum and GNU diff on the same files, and prints each ratio twice: for
# the whole run, and for the time beyond start-up (each side less its own
# start: `corvel --version` and `true`). A release build; not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVEL_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)" --target corvel bench_verify_diff_command
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/release/bench_verify_diff_command --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json "$@"
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].removeprefix("BM_"): r for r in runs if r.get("aggregate_name") == "median"}
ms = lambda name: median[name]["real_time"]
start, true = ms("CorvelVersion"), ms("True")
print(f"\nstart-up: corvel --version {start:.2f} ms, true {true:.2f} ms")
for ours, theirs, target in [("CorvelVerify", "Sha256sumCheck", 1.2), ("CorvelDiff10000Lines", "GnuDiff10000Lines", 2.0)]:
    a, b = ms(ours), ms(theirs)
    print(f"{ours} {a:.2f} ms vs {theirs} {b:.2f} ms: {a / b:.2f}x whole, "
          f"{(a - start) / max(b - true, 1e-3):.2f}x beyond start-up (target {target}x)")
big = median["CorvelDiff1MiBReplaced"]
print(f"CorvelDiff1MiBReplaced {big['real_time']:.1f} ms (target < 1000 ms), "
      f"peak {big.get('peak_MiB', float('nan')):.1f} MiB (target < 64 MiB); "
      f"GnuDiff1MiBReplaced {ms('GnuDiff1MiBReplaced'):.1f} ms")
PY
