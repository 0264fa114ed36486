#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then builds and runs every test twice:
# an optimised build, and a build under AddressSanitizer and UndefinedBehaviorSanitizer; then
# the components whose objects are shared between threads once more under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

jobs=${QORV_JOBS:-$(nproc)}

run_suite() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DQORV_WARNINGS_AS_ERRORS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

run_suite "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQORV_SANITIZE=address,undefined

# ThreadSanitizer: only these components' test programs are built and run (keeps it cheap), the
# exported functions' tests (label ravodata) among them. libgomp is not instrumented, so its
# workers would be invisible to the sanitizer: the library's thread count defaults to 1 here
# (OMP_NUM_THREADS), and the tests bring concurrency through host threads.
tsan_components=(math-base math-functions io.calibration-access io.ravo-reader-algorithms logger sqlite)
tsan_targets=(ravodata_tests)
for c in "${tsan_components[@]}"; do tsan_targets+=("qorv_${c}_tests"); done
tsan_labels=$(IFS='|'; echo "^(${tsan_components[*]}|ravodata)\$")
tsan_dir="$root/build/tsan"
cmake -S "$root" -B "$tsan_dir" -DQORV_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQORV_SANITIZE=thread
cmake --build "$tsan_dir" -j "$jobs" --target "${tsan_targets[@]}"
# Left out: the exports' corrupt-file tables (one thread, minutes here) and the conversions that
# ask for several library workers (OpenMP's, which the sanitizer cannot see synchronise).
tsan_excluded='^ravodata\.(CorruptFiles\.|Conversions\.(LongArraysOnSeveralWorkers|AValueThatFailsInALongArray))'
OMP_NUM_THREADS=1 TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan_dir" -j "$jobs" --output-on-failure \
  --timeout 600 -L "$tsan_labels" -E "$tsan_excluded"

# The calibration objects that host threads share: only the host-thread tests, whose library
# thread count is 1 (the OpenMP runtime is not instrumented, so the other calibration tests,
# which fork OpenMP workers, cannot run here).
cmake --build "$tsan_dir" -j "$jobs" --target qorv_calibration-core_tests
TSAN_OPTIONS=halt_on_error=1 "$tsan_dir/msalgo.calibration-core/qorv_calibration-core_tests" \
  --gtest_filter='FragmentThreads.*'
