#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing and benchmarking need.
# Idempotent: when everything is present it installs nothing.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  clang libclang-rt-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  libboost-regex-dev libboost-date-time-dev libboost-locale-dev libboost-stacktrace-dev
  libsqlite3-dev sqlite3
  libzstd-dev zstd
  liblzf-dev
  libvigraimpex-dev
  libutfcpp-dev
  liblapack-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
