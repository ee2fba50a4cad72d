#!/usr/bin/env bash
# Times the corvel binary's add and update of 50 components with 10 files each
# against cp and sha256sum on the same files (a release build; not run by CI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVEL_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)" --target corvel bench_add_command
build/release/bench_add_command "$@"
