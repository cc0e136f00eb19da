#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target, default 60] [build folder, default build-fuzz] [target...]
# With target names (e.g. format_level_fuzz) only those run. Each run starts from the checked-in
# seeds in fuzz/corpus/<target> (plus what earlier runs kept in the build folder) and inserts the
# tokens of fuzz/tokens.dict. Exits non-zero when a target finds a crash, a sanitizer report or
# a broken invariant; findings are left in the build folder as crash-*/timeout-* files.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-"$root/build-fuzz"}
[ $# -gt 2 ] && shift 2 || set --

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DSAYLOFT_FUZZ=ON >/dev/null
ninja -C "$build"
build=$(cd "$build" && pwd)  # the targets run from inside it

status=0
for target in "$build"/*_fuzz; do
  name=$(basename "$target")
  if [ $# -gt 0 ]; then
    case " $* " in *" $name "*) ;; *) continue ;; esac
  fi
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  # New inputs go to the first folder; the seeds are only read.
  (cd "$build" && "$target" "$corpus" "$root/fuzz/corpus/$name" -dict="$root/fuzz/tokens.dict" \
      -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1) || status=1
done
exit $status
