#!/usr/bin/env bash
# The flake census: runs a selection of tests N times on a few cores of a busy machine, as CI
# meets them, and prints each test that failed with how often and where.
#
#   scripts/flake-census.sh [-n runs] [-c cores] [-f first core] [-l other|same|none] [-w workers] [-b build] [-o folder] [-x] -- <ctest arguments>
#   e.g. scripts/flake-census.sh -n 20 -- -L desktop -R BrowserFieldContext
#        scripts/flake-census.sh -n 20 -x -b build-tsan -- -R "^(text|threaded)_tests_shard_" -j 2
#
#   -n  how many runs (default 10)
#   -c  the runs are pinned to this many cores, from the first (default 2)
#   -f  the first of them (default 0): two censuses side by side take cores of their own
#   -l  the load beside them: "other" (default) keeps every other core busy with stress-ng, at
#       the lowest priority, so other work on the machine goes first; "same" puts stress-ng's
#       workers on the runs' own cores (a busier machine still); "none"
#   -w  stress-ng's workers for "same" (default: one per core)
#   -b  the build folder (default build-asan)
#   -o  where the runs' output goes (default <build>/flake-census)
#   -x  outside the desktop rig, as scripts/test.sh runs the unit and ThreadSanitizer programs
#       (with a display, Qt's X11 event thread is part of the run, and ThreadSanitizer, which
#       does not see Qt's own synchronisation, reports its wait condition at exit)
#
# Each run is one ctest call inside a fresh scripts/desktop-rig.sh (not with -x), with the
# sanitizers' options of scripts/test.sh; its output, JUnit file and the tests' artifacts
# (screens, logs) stay in <folder>/run-<i>. A failed test is named as GoogleTest names it
# ("Suite.Case", a shard's cases too), with the file:line of its first failure; one that crashed
# or ran out of time before GoogleTest said anything keeps ctest's name, with ctest's word for it
# (scripts/flake-census-failures.py). The last line reads
#   census: <runs> runs, <failed> with a failure
# and the exit status is non-zero when any run failed.
set -uo pipefail
# One block, read whole before it runs: a census takes long, and the file may change meanwhile.
{

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=10 cores=2 first=0 load=other workers="" build="$root/build-asan" out="" rig=("$root/scripts/desktop-rig.sh")
usage() {
  sed -n '5,7p' "${BASH_SOURCE[0]}" | sed 's/^#   //' >&2
  exit 2
}
while getopts "n:c:f:l:w:b:o:xh" option; do
  case "$option" in
    n) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    f) first=$OPTARG ;;
    l) load=$OPTARG ;;
    w) workers=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) || exit 2 ;;
    o) out=$OPTARG ;;
    x) rig=() ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || usage
all=$(nproc --all)
[[ "$runs" =~ ^[1-9][0-9]*$ && "$cores" =~ ^[1-9][0-9]*$ && "$first" =~ ^[0-9]+$ ]] || usage
[ $((first + cores)) -le "$all" ] || usage
case "$load" in other | same | none) ;; *) usage ;; esac
[ -f "$build/CTestTestfile.cmake" ] || { echo "flake-census: $build holds no tests; build it first" >&2; exit 2; }

export CTEST_OUTPUT_ON_FAILURE=1
. "$root/scripts/sanitizer-options.sh"

ours="$first-$((first + cores - 1))"
others=""
for ((core = 0; core < all; core++)); do
  ((core < first || core >= first + cores)) && others="$others${others:+,}$core"
done
pin=(taskset -c "$ours")
stress=()
if [ "$load" = other ] && [ -n "$others" ]; then
  stress=(nice -n 19 taskset -c "$others" stress-ng --cpu $((all - cores)))
elif [ "$load" = same ]; then
  stress=(taskset -c "$ours" stress-ng --cpu "${workers:-$cores}")
fi
stress_pid=""
stop_stress() {
  if [ -n "$stress_pid" ]; then
    kill "$stress_pid" 2>/dev/null
    wait "$stress_pid" 2>/dev/null
    stress_pid=""
  fi
}
trap 'stop_stress' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ ${#stress[@]} -gt 0 ]; then
  command -v stress-ng >/dev/null || { echo "flake-census: stress-ng is missing (scripts/install-deps.sh)" >&2; exit 2; }
  "${stress[@]}" --quiet &
  stress_pid=$!
fi

out=${out:-"$build/flake-census"}
rm -rf "$out"
mkdir -p "$out"
echo "census: $runs runs of ctest $* on cores $ours, load: $load${stress_pid:+ (${stress[*]})}"
failed_runs=0
for ((i = 1; i <= runs; i++)); do
  run="$out/run-$i"
  mkdir -p "$run"
  started=$SECONDS
  SAYLOFT_ARTIFACTS_DIR="$run/artifacts" "${pin[@]}" "${rig[@]}" ctest --test-dir "$build" --output-junit "$run/junit.xml" \
    --test-output-size-failed 4000000 --no-tests=error "$@" >"$run/ctest.log" 2>&1
  status=$?
  python3 "$root/scripts/flake-census-failures.py" "$run/junit.xml" "$run/ctest.log" >"$run/failures" 2>/dev/null
  if [ "$status" -ne 0 ] && [ ! -s "$run/failures" ]; then
    printf 'ctest\texited %s: %s\n' "$status" "$(tail -n 1 "$run/ctest.log")" >"$run/failures"
  fi
  if [ -s "$run/failures" ]; then
    failed_runs=$((failed_runs + 1))
    echo "run $i/$runs: FAILED after $((SECONDS - started)) s: $(cut -f1 "$run/failures" | sort -u | paste -sd ' ')"
  else
    echo "run $i/$runs: passed in $((SECONDS - started)) s"
  fi
done
stop_stress

# Each test counted once a run that it failed in, with where it failed each time.
for ((i = 1; i <= runs; i++)); do sed "s/^/$i\t/" "$out/run-$i/failures"; done | awk -F'\t' -v runs="$runs" '
  !seen[$1 FS $2]++ { count[$2]++ }
  !places[$2 FS $3]++ { order[$2] = order[$2] (order[$2] == "" ? "" : FS) $3 }
  END {
    for (name in count) {
      n = split(order[name], at, FS)
      where = ""
      for (k = 1; k <= n; k++) where = where (k > 1 ? ", " : "") at[k] (places[name FS at[k]] > 1 ? " x" places[name FS at[k]] : "")
      printf "  %d/%d  %s  (%s)\n", count[name], runs, name, where
    }
  }' | sort -t/ -k1,1nr
echo "census: $runs runs, $failed_runs with a failure; each run's output in $out"
[ "$failed_runs" -eq 0 ]
exit
}
