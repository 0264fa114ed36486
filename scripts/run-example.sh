#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: installs what is missing, builds the library and the
# example host, writes a sample acquisition (once, under sample-data/), then opens it through the
# library's exported functions and prints a short summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

build="$root/build/example"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${QORV_JOBS:-$(nproc)}" \
  --target ravodata ravodata-make-sample ravodata-example-host >/dev/null

sample="$root/sample-data"
# Written again when it comes from an older writer (the version names what the sample holds).
sample_version=3
if [ "$(cat "$sample/VERSION" 2>/dev/null)" != "$sample_version" ] ||
   [ ! -f "$sample/frames/analysis.ovd" ] || [ ! -f "$sample/spectra/analysis.ovs" ]; then
  rm -rf "$sample/frames" "$sample/spectra"
  "$build/examples/ravodata-make-sample" "$sample"
  echo "$sample_version" > "$sample/VERSION"
fi
"$build/examples/ravodata-example-host" "$build/io.ravo-data-shared/libravodata.so" \
  "$sample/frames" "$sample/spectra"
