#!/usr/bin/env bash
# Plays a recording into the desktop rig's virtual microphone.
#
#   scripts/rig-feed.sh [--wait] <audio file>
#
# Any format sox reads is converted to 16 kHz s16le mono; a file ending in ".raw" is taken as
# that already. Half a second of silence is played after it, so that with --wait, which returns
# once all of it has been played, the recording itself has passed the fifo and the sound server
# on its way to the recorder even on a busy machine: a talk key let go then cuts no speech.
set -euo pipefail

wait=0
if [ "${1:-}" = "--wait" ]; then wait=1; shift; fi
if [ $# -ne 1 ] || [ -z "${SAYLOFT_RIG_QUEUE:-}" ]; then
  echo "usage: $0 [--wait] <audio file> (inside scripts/desktop-rig.sh)" >&2
  exit 2
fi

name="$(date +%s%N)-$$"
staging="$SAYLOFT_RIG_QUEUE/.$name.part"
case "$1" in
  *.raw) cp "$1" "$staging" ;;
  *) sox "$1" -t raw -r 16000 -e signed-integer -b 16 -c 1 -L "$staging" ;;
esac
head -c 16000 /dev/zero >>"$staging"
mv "$staging" "$SAYLOFT_RIG_QUEUE/$name.raw"

if [ "$wait" -eq 1 ]; then
  while [ ! -e "$SAYLOFT_RIG_QUEUE/$name.raw.done" ]; do sleep 0.05; done
fi
