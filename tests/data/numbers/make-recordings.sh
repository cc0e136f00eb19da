#!/usr/bin/env bash
# Speaks the second column of every line of sentences.tsv with festival's cmu_us_slt_arctic_hts
# voice and keeps it under the first column's name, 16 kHz mono 16-bit.
#   tests/data/numbers/make-recordings.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")"
jobs="${1:-2}"
speak() {
  local file="$1" text="$2" tmp
  tmp="$(mktemp --suffix=.wav)"
  printf '%s\n' "$text" | text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o "$tmp"
  sox "$tmp" -r 16000 -c 1 -b 16 "$file"
  rm -f "$tmp"
}
export -f speak
grep -v '^#' sentences.tsv | cut -f1,2 \
  | xargs -P "$jobs" -d '\n' -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r file text <<< "$1"; speak "$file" "$text"' _ {}
