#!/usr/bin/env bash
# Builds Sayloft (build/) and starts it in the current X11 session.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)" --target sayloft
exec "$root/build/sayloft" "$@"
