#!/usr/bin/env bash
# Builds Sayloft and runs the whole test suite, twice: a normal build (build/) and one with
# AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/). Unit tests run directly and in
# parallel; tests labelled "desktop" run one at a time inside scripts/desktop-rig.sh. The
# formatter library, whose compiled patterns are shared between threads, also runs its tests
# under ThreadSanitizer (build-tsan/).
# Installs the Debian packages first (scripts/install-deps.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-deps.sh

jobs="$(nproc)"
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

suite() { # suite <build dir> <desktop tests to leave out (ctest -E regex)> <cmake options...>
  local dir="$1" skip="$2"
  shift 2
  echo "== $dir: configure and build"
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  echo "== $dir: unit tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE desktop
  echo "== $dir: desktop tests"
  scripts/desktop-rig.sh ctest --test-dir "$dir" --output-on-failure -L desktop ${skip:+-E "$skip"}
}

suite "$root/build" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The 60 s and 120 s dictations run in real time and take the same road as the shorter ones,
# which the sanitizers do see: once, in the normal build, is enough.
suite "$root/build-asan" "LongDictationsLandInFull" -DCMAKE_BUILD_TYPE=Debug -DSAYLOFT_SANITIZE=ON \
  -DSAYLOFT_BENCHMARKS=OFF

echo "== $root/build-tsan: formatter tests under ThreadSanitizer"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAYLOFT_TSAN=ON \
  -DSAYLOFT_BENCHMARKS=OFF
cmake --build "$root/build-tsan" -j "$jobs" --target text_tests
TSAN_OPTIONS="halt_on_error=1" "$root/build-tsan/tests/text_tests" --gtest_brief=1

echo "== all tests passed"
