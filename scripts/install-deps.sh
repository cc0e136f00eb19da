#!/usr/bin/env bash
# Installs every Debian 12 package Sayloft needs to build, run and test; with --packaging
# also the tools scripts/package.sh uses (dpkg-shlibdeps, file, lintian).
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # the sanitized builds link with lld
  lld
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libgl-dev
  # the GTK platform theme Qt loads on GNOME, Xfce, Cinnamon and MATE (a Recommends of libqt6gui6):
  # the desktop tests run under it too, with the desktop's own file dialogs
  qt6-gtk-platformtheme
  qcoro-qt6-dev
  libicu-dev
  libpulse-dev
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  # the recogniser's capitals for names, places and brands come from its word list
  wamerican
  libsamplerate0-dev
  libx11-dev libxcb1-dev libxi-dev libxtst-dev libxfixes-dev libx11-xcb-dev
  libdbus-1-dev
  # the desktop tests read windows as a screen reader does (libatspi) and look at GLib's main context
  libatspi2.0-dev libglib2.0-dev
  libsystemd-dev
  # runtime: the feedback e-mail opens the user's mail application through xdg-email
  xdg-utils
  # runtime: the setup's emoji ("It works! 🎉", the globe key) need a colour emoji font
  fonts-noto-color-emoji
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool dbus dbus-x11 at-spi2-core
  pulseaudio pulseaudio-utils pocketsphinx-testdata sox
  openbox trayer time x11-xserver-utils python3
  # the spoken-set benchmark's busy machine, and desktop tests tried under load
  stress-ng
  # terminal emulators the paste into a terminal is tested with (Ctrl+Shift+V; xterm: Shift+Insert)
  lxterminal xterm
  # applications the cursor context is read from: after a switch of tab or application, on the
  # first dictation (a GTK 4 editor), and a Qt 5 editor whose typing the reader must leave alone
  chromium mousepad gedit gnome-text-editor featherpad
  # a notification daemon many window-manager desktops have: installed, it is D-Bus activatable,
  # and the rig's buses must never start it (the tests bring their own notification server)
  dunst
  # the recordings in tests/data and bench/data are made with festival's US voice
  festival festvox-us-slt-hts
  # software updates: the desktop test runs a real packagekitd (dummy backend) under polkit
  packagekit polkitd
)
if [ "${1:-}" = "--packaging" ]; then
  packages+=(dpkg-dev file lintian)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
