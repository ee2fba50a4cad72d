#!/usr/bin/env bash
# Installs what is missing, builds corvel, publishes the example registry and
# runs corvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target corvel example_registry
# Every build publishes the example registry afresh, signed with a new key.
echo "Example registry: $PWD/build/release/example-registry"
echo "Its public key: $(cat build/release/example-registry.pub)"
build/release/corvel --help
