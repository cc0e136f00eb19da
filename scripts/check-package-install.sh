#!/usr/bin/env bash
# Installs the built Debian package with apt on this machine, starts /usr/bin/sayloft on the
# desktop rig until its first-run setup window is up, then removes the package with --purge and
# checks that none of its files are left. Changes the system: run it by hand, as root, never
# from the normal test run.
#   scripts/check-package-install.sh [path/to/sayloft_<version>_amd64.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

deb=${1:-$(ls build-package/sayloft_*_amd64.deb | head -n1)}
deb=$(realpath "$deb")
if dpkg-query -W -f='${Status}' sayloft 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-package-install: sayloft is already installed; remove it first" >&2
  exit 1
fi

echo "== apt install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
files=$(mktemp)
dpkg -L sayloft >"$files"
test -x /usr/bin/sayloft
test -f /usr/share/applications/sayloft.desktop
test -f /usr/share/icons/hicolor/scalable/apps/sayloft.svg
test -f /usr/share/sayloft/vocab-pack.json
# "Beta Notes…" opens the installed copy (resourcePath looks beside the binary first).
test -f /usr/share/sayloft/beta-notes.html

echo "== start /usr/bin/sayloft on the rig"
home=$(mktemp -d)
# A fresh user: the first-run setup opens at launch.
scripts/desktop-rig.sh bash -c '
  export HOME='"$home"' XDG_CONFIG_HOME='"$home"'/config XDG_DATA_HOME='"$home"'/data XDG_CACHE_HOME='"$home"'/cache
  /usr/bin/sayloft >'"$home"'/sayloft.log 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    if xdotool search --onlyvisible --name "Set up Sayloft" >/dev/null 2>&1; then
      echo "setup window is up"
      kill $pid; wait $pid || true
      exit 0
    fi
    sleep 0.2
  done
  echo "no setup window within 20 s" >&2
  cat '"$home"'/sayloft.log >&2
  kill $pid || true
  exit 1
'

echo "== apt remove --purge sayloft"
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y sayloft
left=0
while read -r path; do
  # Folders shared with other packages (/usr, /usr/share/...) stay.
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$files"
for dir in /usr/share/sayloft /usr/share/doc/sayloft; do
  if [ -e "$dir" ]; then echo "left behind: $dir" >&2; left=1; fi
done
rm -f "$files"
if [ "$left" -ne 0 ]; then exit 1; fi
echo "check-package-install: installed, started to the setup window, removed without a trace"
echo "(the test user's own files were in $home)"
