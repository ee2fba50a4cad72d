#!/usr/bin/env bash
# Installs what is missing, checks that the code is formatted, then builds and runs every test twice: a release
# build with warnings as errors (built twice, to check that the example
# registry keeps its key; as root, its suite also runs without root's
# capabilities), and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. The tests include the installed package: each
# build is installed into a temporary prefix and a separate project is built
# against it. Last, every fuzz program runs a fixed number of inputs from its
# seed corpus and a fixed seed (scripts/fuzz.sh), the same on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

# Unformatted code fails here; scripts/format.sh formats it.
scripts/format.sh --check

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVEL_WERROR=ON
cmake --build build/release -j "$jobs"
# A second build that publishes the example registry again (its publisher is
# newer) signs it with the same key: a project set up against it keeps working.
example_key=$(cat build/release/example-registry.pub)
touch build/release/publish_example_registry
cmake --build build/release -j "$jobs"
if [[ $(cat build/release/example-registry.pub) != "$example_key" ]]; then
  echo "The second build changed the example registry's key (build/release/example-registry.pub)." >&2
  exit 1
fi
ctest --test-dir build/release --output-on-failure -j "$jobs"

# Root passes file modes: a test that holds only for that reason passes above
# and fails for anyone else. As root, the release suite runs once more as root
# without any capability, which file modes bind as they bind a regular user,
# on its own build tree. A checkout that others may not read cannot be reached
# that way (a clone of another user's, under their home folder of mode 0700).
if [[ $(id -u) -eq 0 ]]; then
  without_capabilities=(setpriv --bounding-set -all --inh-caps -all --)
  if ! "${without_capabilities[@]}" true 2>/dev/null; then
    echo "Skipped the release suite without root's capabilities: setpriv may not drop them here."
  elif unreadable=$("${without_capabilities[@]}" find "$PWD" \( -path "$PWD/build" -prune \) -o \
    \( ! -readable -print -quit \) 2>&1) && [[ -z "$unreadable" ]] &&
    "${without_capabilities[@]}" test -w build/release -a -x build/release/app_tests; then
    "${without_capabilities[@]}" ctest --test-dir build/release --output-on-failure -j "$jobs"
  else
    echo "Skipped the release suite without root's capabilities: the checkout cannot be read without them" \
      "(${unreadable:-$PWD/build/release})."
  fi
fi

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON -DCORVEL_BENCH=OFF -DCORVEL_WERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

scripts/fuzz.sh --jobs 2
