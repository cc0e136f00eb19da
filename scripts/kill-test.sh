#!/bin/sh
# Kills a writer of the stored files (settings, history, My Words, support log; the real store
# code, built as tests/store_writer) with SIGKILL at random moments, starts it again, and after
# every kill checks that each stored file parses and holds the last value the writer confirmed
# or the one it was writing.
#   scripts/kill-test.sh [kills, default 300] [build folder, default build]
# Exits non-zero at the first unreadable, half-written or wrong file.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
kills=${1:-300}
build=${2:-"$root/build"}
writer="$build/tests/store_writer"
[ -x "$writer" ] || { echo "kill-test: $writer is not built" >&2; exit 2; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"

confirmed=0
bad=0
i=0
while [ "$i" -lt "$kills" ]; do
  i=$((i + 1))
  "$writer" $((confirmed + 1)) 0 > "$home/out" 2> "$home/err" &
  pid=$!
  # 30 ms to 800 ms: some kills land during start-up and the first load, most mid-round.
  r=$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')
  sleep "$(printf '0.%03d' $((30 + r % 770)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  last=$(tail -n 1 "$home/out" 2>/dev/null || true)
  [ -n "$last" ] && confirmed=$last
  if ! python3 "$root/scripts/kill-test-check.py" "$home" "$confirmed"; then
    bad=$((bad + 1))
    echo "kill-test: kill $i left a bad file (confirmed round $confirmed)" >&2
    cp -r "$home" "$build/kill-test-failure-$i" 2>/dev/null || true
    break
  fi
done
echo "kill-test: kills=$i rounds=$confirmed bad=$bad"
[ "$bad" -eq 0 ]
