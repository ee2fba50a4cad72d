#!/usr/bin/env bash
# Installs what is missing, checks that the code is formatted, then builds and runs every test twice: a release
# build with warnings as errors, and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. Last, every fuzz program runs briefly from its
# seed corpus (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

# Unformatted code fails here; scripts/format.sh formats it.
scripts/format.sh --check

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVEL_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON -DCORVEL_BENCH=OFF -DCORVEL_WERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

scripts/fuzz.sh --seconds 20 --jobs 2
