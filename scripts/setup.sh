#!/usr/bin/env bash
# Installs what corvel needs to build and test on Debian 12. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libssl-dev openssl
  libcurl4-openssl-dev
  libsimdjson-dev
  libicu-dev
  libpcre2-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
