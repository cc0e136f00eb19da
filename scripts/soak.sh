#!/bin/sh
# The soak: the real application on the desktop rig does N dictations (default 500) into a real
# text field, with quick successive and overlapping dictations, short taps, the clipboard
# changed by another program during a paste, a microphone plugged in and pulled out, the target
# window closed mid-dictation and the cleanup level switched between runs.
#   scripts/soak.sh [dictations, default 500] [build folder, default build]
# The last line reads
#   soak: dictations=N landed=A kept=B lost=L clipboards-lost=C crashes=K rss-start=X MB rss-end=Y MB
# and the exit status is non-zero when L, C or K is not 0.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-500}
build=${2:-"$root/build"}
[ -x "$build/tests/soak_driver" ] && [ -x "$build/sayloft" ] || {
  echo "soak: build $build first (the application and tests/soak_driver)" >&2
  exit 2
}
exec "$root/scripts/desktop-rig.sh" "$build/tests/soak_driver" "$count"
