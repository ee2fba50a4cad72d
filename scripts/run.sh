#!/usr/bin/env bash
# Installs what is missing, builds corvel, publishes the example registry, and
# sets up a fresh Swift package with its first component from that registry.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target corvel example_registry
# The example registry is published again only when examples/registry or its
# publisher changed, and always signed with the key that the first build made
# and kept in build/release/example-registry.key: its public key stays valid.
echo "Example registry: $PWD/build/release/example-registry"
echo "Its public key: $(cat build/release/example-registry.pub)"

# A new Swift package with one target, initialised and given its first component.
corvel=$PWD/build/release/corvel
demo=$PWD/build/release/demo-app
rm -rf "$demo"
mkdir -p "$demo/Sources/DemoApp"
printf '%s\n' '// swift-tools-version:6.0' 'import PackageDescription' '' \
  'let package = Package(name: "DemoApp", targets: [.executableTarget(name: "DemoApp")])' >"$demo/Package.swift"
cd "$demo"
echo
echo "\$ cd $demo"
echo "\$ corvel init --registry ../example-registry --public-key <its public key>"
"$corvel" init --registry ../example-registry --public-key "$(cat ../example-registry.pub)"
echo
echo "\$ corvel add velin-button --version 1.0.0"
"$corvel" add velin-button --version 1.0.0
