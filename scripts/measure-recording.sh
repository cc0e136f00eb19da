#!/usr/bin/env bash
# Measures the recorder on the desktop rig: time from start to the first buffer
# (bench_audio_capture) and the peak memory of a 60-second recording (record_probe under
# /usr/bin/time -v), with the virtual microphone fed sound the whole time.
#
#   scripts/desktop-rig.sh scripts/measure-recording.sh <build dir> [seconds]
set -euo pipefail

build="${1:?usage: $0 <build dir> [seconds]}"
seconds="${2:-60}"
if [ -z "${SAYLOFT_RIG_FEED:-}" ]; then
  echo "run inside scripts/desktop-rig.sh" >&2
  exit 2
fi

echo "== start to first buffer (sound server delivery, 50 starts)"
"$build/bench/bench_audio_capture" --benchmark_min_time=0

# Low-level noise for the whole recording, so every buffer is kept (digital silence before
# the first sound would be dropped).
noise="$TMPDIR/measure-noise.raw"
sox -n -t raw -r 16000 -e signed-integer -b 16 -c 1 -L "$noise" synth "$((seconds + 5))" pinknoise vol 0.05
"$SAYLOFT_RIG_FEED" "$noise"
sleep 0.5

for length in 1 "$seconds"; do
  echo "== ${length}-second recording"
  /usr/bin/time -v "$build/tests/record_probe" "$length" system 2>"$TMPDIR/time.txt"
  grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$TMPDIR/time.txt"
done
rm -f "$noise"
