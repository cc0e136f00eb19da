#!/usr/bin/env bash
# Speaks every line of phrases.tsv (id, tab, sentence) with festival's cmu_us_slt_arctic_hts voice
# and keeps it as <id>.flac, 16 kHz mono 16-bit, beside the sentence it says.
#   tests/desktop/data/accuracy-lab/make-recordings.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")"
jobs="${1:-3}"
speak() {
  local id="$1" text="$2" tmp
  tmp="$(mktemp --suffix=.wav)"
  printf '%s\n' "$text" | text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o "$tmp"
  sox "$tmp" -r 16000 -c 1 -b 16 "$id.flac"
  rm -f "$tmp"
}
export -f speak
while IFS=$'\t' read -r id text; do printf '%s\t%s\n' "$id" "$text"; done < phrases.tsv \
  | xargs -P "$jobs" -d '\n' -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r id text <<< "$1"; speak "$id" "$text"' _ {}
