#!/usr/bin/env bash
# Builds the Debian package build-package/sayloft_<version>_amd64.deb (an optimised build without
# benchmarks, installed under /usr, then CPack) and checks it with lintian when lintian is
# installed. Install it with: sudo apt install ./build-package/sayloft_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-package
scripts/install-deps.sh --packaging >/dev/null
# ccache, where installed, with its own settings (CCACHE_* or its config file).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DSAYLOFT_BENCHMARKS=OFF "${launcher[@]}"
cmake --build "$build" -j"${JOBS:-3}" --target deb

deb=$(ls "$build"/sayloft_*_amd64.deb)
echo "package: $deb"
if command -v lintian >/dev/null; then
  # Errors fail the build; warnings are shown.
  lintian --fail-on error "$deb"
fi
