#!/usr/bin/env bash
# Times the corvel binary as a whole process, side by side with `true` started
# the same way: `corvel --version`, and `corvel update` with nothing to do in a
# project of 50 components with 10 files each (local registry). Paired,
# interleaved runs; the counters are medians (corvel_ms, true_ms) and their
# ratio. A release build; not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVEL_BENCH=ON >/dev/null
cmake --build build/release -j 3 --target corvel bench_startup
build/release/bench_startup "$@"
