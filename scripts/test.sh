#!/usr/bin/env bash
# Builds Sayloft with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/) and runs the
# whole test suite there: unit tests directly and in parallel, tests labelled "desktop" one at a
# time inside scripts/desktop-rig.sh. Under ThreadSanitizer (build-tsan/) run the formatter's
# tests that start threads (its compiled patterns are shared between threads), and those of the
# serial queue, the thread inbox and the AT-SPI reader (worker threads handing results back to
# the main thread), built from platform/base and platform/atspi alone.
# The sanitized builds compile the test sources eight to a unit. Each unit-test program
# runs as four processes, not one per test: under the sanitizers starting a program costs more
# than most tests (about 1.5 s of CPU each, for some 860 tests).
# One sanitized build instead of a plain one beside it: every test then runs with the checks on,
# and the suite fits a two-core machine. scripts/run.sh and bench/ use the plain build; its targets
# are all built here too (bench/ compiled, not run), so every target the plain build has is compiled here.
# Installs the Debian packages first (scripts/install-deps.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-deps.sh

jobs="$(nproc)"
export CTEST_OUTPUT_ON_FAILURE=1
. "$root/scripts/sanitizer-options.sh"

asan="$root/build-asan"
started=$SECONDS
phase() { echo "== [$((SECONDS - started)) s] $*"; }
phase "$asan: configure and build"
# Line tables only (-g1): the sanitizers' reports keep files and lines, the build is much lighter.
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSAYLOFT_SANITIZE=ON \
  -DSAYLOFT_BENCHMARKS=ON -DSAYLOFT_TEST_SHARDS=4
cmake --build "$asan" -j "$jobs"
phase "$asan: unit tests"
ctest --test-dir "$asan" --output-on-failure -j "$jobs" -LE desktop
phase "$asan: desktop tests"
# The 60 s and 120 s dictations play in real time (three minutes of the two-core budget) and take
# the road the shorter ones take: run them by hand with -R LongDictationsLandInFull.
scripts/desktop-rig.sh ctest --test-dir "$asan" --output-on-failure -L desktop -E LongDictationsLandInFull

phase "$root/build-tsan: configure and build"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DSAYLOFT_TSAN=ON -DSAYLOFT_BENCHMARKS=OFF -DSAYLOFT_TEST_SHARDS=4
cmake --build "$root/build-tsan" -j "$jobs" --target text_tests threaded_tests
phase "$root/build-tsan: formatter, serial queue and AT-SPI reader tests under ThreadSanitizer"
# Four processes a program, side by side: the reader's tests mostly wait on the fake
# applications, so the formatter's run on the cores they leave.
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" \
  -R '^(text|threaded)_tests_shard_'

phase "all tests passed"
