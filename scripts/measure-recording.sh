#!/usr/bin/env bash
# Measures the recorder on the desktop rig: time from start to the first buffer
# (bench_audio_capture) and the peak memory of a 60-second recording (record_probe under
# /usr/bin/time -v). Two sources: the rig's fifo microphone (16 kHz, delivered in the
# bursts its feeder writes) and a server-paced 48 kHz sine source, which behaves like a
# sound card.
#
#   scripts/desktop-rig.sh scripts/measure-recording.sh <build dir> [seconds]
set -euo pipefail

build="${1:?usage: $0 <build dir> [seconds]}"
seconds="${2:-60}"
if [ -z "${SAYLOFT_RIG_FEED:-}" ]; then
  echo "run inside scripts/desktop-rig.sh" >&2
  exit 2
fi

pactl load-module module-sine-source source_name=bench_sine rate=48000 frequency=440 >/dev/null

echo "== start to first buffer (sound server delivery, 50 starts)"
"$build/bench/bench_audio_capture" --benchmark_min_time=0
SAYLOFT_BENCH_SOURCE=bench_sine "$build/bench/bench_audio_capture" --benchmark_min_time=0

# Low-level noise for the whole recording, so every buffer is kept (digital silence before
# the first sound would be dropped).
noise="$TMPDIR/measure-noise.raw"
sox -n -t raw -r 16000 -e signed-integer -b 16 -c 1 -L "$noise" synth "$((seconds + 10))" pinknoise vol 0.05
"$SAYLOFT_RIG_FEED" "$noise"
sleep 0.5

for choice in system device:bench_sine; do
  for length in 1 "$seconds"; do
    echo "== ${length}-second recording from $choice"
    /usr/bin/time -v "$build/tests/record_probe" "$length" "$choice" 2>"$TMPDIR/time.txt"
    grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$TMPDIR/time.txt"
  done
done
rm -f "$noise"
