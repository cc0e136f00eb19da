#!/usr/bin/env bash
# The desktop test rig: runs a command inside a private desktop and tears it down afterwards.
#
#   scripts/desktop-rig.sh <command> [args...]
#
# Starts Xvfb with a small window manager (openbox), a system tray (trayer), a D-Bus session bus
# that starts none of the services installed on the machine, the AT-SPI bus and registry, and a
# PulseAudio server (safe to run as root) whose default source is a virtual microphone: a pipe
# source on a fifo at 16 kHz, s16le, mono, kept fed with silence.
# Exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, GSETTINGS_BACKEND, XDG_RUNTIME_DIR, PULSE_SERVER,
# SAYLOFT_RIG_FIFO (the fifo), SAYLOFT_RIG_QUEUE (recordings waiting to be played) and SAYLOFT_RIG_FEED
# (scripts/rig-feed.sh: plays a recording into the microphone), plus private XDG_CONFIG_HOME,
# XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR. Exits with the command's status.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rig="$(mktemp -d "${TMPDIR:-/tmp}/sayloft-rig.XXXXXX")"
chmod 700 "$rig"
pids=()

log() { echo "desktop-rig: $*" >&2; }

teardown() {
  local status=$?
  trap - EXIT INT TERM
  # Newest first: the feeder, the sound server, AT-SPI, the window manager, D-Bus, X.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    for _ in $(seq 1 20); do
      kill -0 "${pids[i]}" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$rig"
  exit "$status"
}
trap teardown EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

wait_for() { # wait_for <seconds> <description> <test command...>
  local limit=$1 what=$2
  shift 2
  for _ in $(seq 1 $((limit * 20))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  log "$what did not come up"
  [ -f "$rig/pulse.log" ] && tail -n 20 "$rig/pulse.log" >&2
  return 1
}

# Private folders for everything the programs write.
export XDG_RUNTIME_DIR="$rig/runtime"
export XDG_CONFIG_HOME="$rig/config" XDG_DATA_HOME="$rig/data" XDG_CACHE_HOME="$rig/cache"
export TMPDIR="$rig/tmp"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

# --- X server and window manager ---
exec 3>"$rig/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$rig/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 15 "Xvfb" test -s "$rig/display" || exit 1
export DISPLAY=":$(head -n1 "$rig/display")"
wait_for 15 "the X display" xdpyinfo || exit 1

# --- D-Bus session bus ---
# The session config's bus, but with a service folder of the rig's own instead of the machine's:
# `dbus-daemon --session` starts any service installed on the machine when asked for its name (a
# notification daemon an opened editor asks for, a file chooser's gvfs or portal), and that
# service then answers in later tests and outlives the one that started it. The rig starts what
# it needs itself (the AT-SPI bus and registry below), so the folder stays empty: a name nobody
# on the bus owns is unknown, as on a desktop without that service.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
mkdir -p "$rig/dbus-services"
cat >"$rig/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>$DBUS_SESSION_BUS_ADDRESS</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$rig/dbus-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_incoming_unix_fds">250000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_outgoing_unix_fds">250000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
  <limit name="pending_fd_timeout">150000</limit>
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_incomplete_connections">10000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_pending_service_starts">10000</limit>
  <limit name="max_names_per_connection">50000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
CONF
dbus-daemon --config-file="$rig/session-bus.conf" --nofork --nopidfile >"$rig/dbus.log" 2>&1 &
pids+=($!)
wait_for 15 "the session bus" dbus-send --session --dest=org.freedesktop.DBus --type=method_call \
  --print-reply /org/freedesktop/DBus org.freedesktop.DBus.ListNames || exit 1

# GTK programs write their settings through dconf's service on the session bus, which the rig
# does not offer (each write would fail with a warning): they keep them in memory instead.
export GSETTINGS_BACKEND=memory

openbox --sm-disable >"$rig/openbox.log" 2>&1 &
pids+=($!)

# --- A system tray (XEmbed) in a panel at the top right, as on a desktop ---
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  --SetPartialStrut true --expand true --transparent false --tint 0x333333 >"$rig/trayer.log" 2>&1 &
pids+=($!)
wait_for 15 "the system tray" sh -c 'xwininfo -root -tree | grep -qi "trayer"' || exit 1

# --- AT-SPI: the accessibility bus, its registry, and accessibility switched on ---
# The launcher runs its bus on at-spi2-core's own config, whose service folder holds the registry
# alone (started here anyway, so nothing waits for a program to ask for it).
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$rig/atspi.log" 2>&1 &
pids+=($!)
wait_for 15 "the accessibility bus" dbus-send --session --dest=org.a11y.Bus --type=method_call \
  --print-reply /org/a11y/bus org.a11y.Bus.GetAddress || exit 1
dbus-send --session --dest=org.a11y.Bus --type=method_call --print-reply /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null 2>&1 || true
/usr/libexec/at-spi2-registryd >>"$rig/atspi.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# --- PulseAudio with the virtual microphone ---
export SAYLOFT_RIG_FIFO="$rig/mic.fifo"
export SAYLOFT_RIG_QUEUE="$rig/feed-queue"
export SAYLOFT_RIG_FEED="$here/rig-feed.sh"
mkdir -p "$SAYLOFT_RIG_QUEUE" "$XDG_RUNTIME_DIR/pulse" "$rig/pulse-state"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse" PULSE_STATE_PATH="$rig/pulse-state"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
export PULSE_COOKIE="$rig/pulse-state/cookie"
cat >"$rig/pulse.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native
load-module module-null-sink sink_name=rig_speaker
load-module module-pipe-source source_name=rig_microphone file=$SAYLOFT_RIG_FIFO format=s16le rate=16000 channels=1
set-default-sink rig_speaker
set-default-source rig_microphone
PA
pulseaudio -n -F "$rig/pulse.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit --system=false \
  --use-pid-file=no --disable-shm=yes --log-target=file:"$rig/pulse.log" >/dev/null 2>&1 &
pids+=($!)
wait_for 20 "PulseAudio" pactl info || exit 1
wait_for 10 "the microphone fifo" test -p "$SAYLOFT_RIG_FIFO" || exit 1

# The feeder: silence, or the next queued recording, paced at real time (32000 bytes a second,
# kept 100 ms ahead, never more). A recording is raw s16le 16 kHz mono; rig-feed.sh converts and queues
# it, and its ".done" marker appears once it has been played.
# A test may take the microphone away and bring it back (pactl unload-module / load-module, as a
# USB microphone is pulled and plugged): the source removes its fifo and makes a new one, so a
# write that fails waits for the fifo to be there again and goes on into the new one.
reopen_fifo() {
  exec 4>&-
  while [ ! -p "$SAYLOFT_RIG_FIFO" ]; do sleep 0.05; done
  exec 4>"$SAYLOFT_RIG_FIFO"
}
feeder() {
  local rate=32000 lead=3200 sent=0 start now due n current="" size=0 offset=0
  shopt -s nullglob
  exec 4>"$SAYLOFT_RIG_FIFO"
  start=${EPOCHREALTIME/./}
  while true; do
    now=${EPOCHREALTIME/./}
    due=$(( (now - start) * rate / 1000000 + lead ))
    # The sound server reads the fifo only while something records, so the feeder sits blocked
    # between recordings. Never make up for that time in a burst: a recording queued meanwhile
    # must still play at real-time pace.
    [ $((due - sent)) -gt $((2 * lead)) ] && sent=$((due - lead))
    while [ "$sent" -lt "$due" ]; do
      if [ -z "$current" ]; then
        local queued=("$SAYLOFT_RIG_QUEUE"/*.raw)
        if [ ${#queued[@]} -gt 0 ]; then
          current="${queued[0]}"
          size=$(stat -c %s "$current")
          offset=0
        fi
      fi
      n=$(( (due - sent + 1) / 2 * 2 ))
      if [ -n "$current" ]; then
        [ $((size - offset)) -lt "$n" ] && n=$((size - offset))
        if [ "$n" -gt 0 ]; then
          dd if="$current" iflag=skip_bytes,count_bytes skip="$offset" count="$n" status=none >&4 2>/dev/null || reopen_fifo
        fi
        offset=$((offset + n))
        if [ "$offset" -ge "$size" ]; then
          mv "$current" "$current.done"
          current=""
        fi
      else
        head -c "$n" /dev/zero >&4 2>/dev/null || reopen_fifo
      fi
      sent=$((sent + n))
    done
    sleep 0.05
  done
}
feeder &
pids+=($!)

log "display $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS, microphone $SAYLOFT_RIG_FIFO"
"$@"
