#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format 14 and the
# repository's .clang-format. With --check, changes nothing and fails when a
# file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
if [[ "${1:-}" == "--check" ]]; then
  mode=(--dry-run --Werror)
fi
find src tests bench tools fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format-14 "${mode[@]}"
