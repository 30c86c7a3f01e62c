#!/usr/bin/env bash
# End to end on a desktop's sound set-up: a private PipeWire daemon with a null sink as
# the default output, the run command's choice asked in that setting, and the program
# started under pw-jack as the run command starts it. Passes when the program is one
# PipeWire node whose eight output buses' port pairs are each connected to the sink's two
# playback ports, and the program ends cleanly on SIGTERM.
# Usage: pipewire_program_test.sh SOURCE_DIR PROGRAM
set -uo pipefail
source_dir=$(cd "${1:?source folder}" && pwd)
program=${2:?program}
buses=(playerA playerB cart1 cart2 cart3 cart4 jingles preview)
sink=vorn-test-sink

fail() {
  echo "FAIL: $*"
  echo "0 passed, 1 failed"
  exit 1
}
for tool in pipewire pw-cli pw-jack jack_lsp; do
  command -v "$tool" >/dev/null || fail "$tool ontbreekt (deps/debian-packages.txt: pipewire, pipewire-jack, jackd2)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-pipewire.XXXXXX")
pipewire_pid=""
program_pid=""
stop_all() {
  [ -z "$program_pid" ] || { kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; }
  [ -z "$pipewire_pid" ] || { kill "$pipewire_pid" 2>/dev/null; wait "$pipewire_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap stop_all EXIT

# Only this test's daemon: its own runtime folder, home and configuration.
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CONFIG_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME \
  XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS JACK_DEFAULT_SERVER LD_LIBRARY_PATH
pipewire >"$work/pipewire.log" 2>&1 &
pipewire_pid=$!

# Waits up to 20 s for the shell condition to hold.
wait_for() {
  for _ in $(seq 1 200); do
    eval "$1" && return 0
    kill -0 "$pipewire_pid" 2>/dev/null || fail "pipewire stopte: $(cat "$work/pipewire.log")"
    sleep 0.1
  done
  return 1
}
wait_for 'timeout 5 pw-cli info 0 >/dev/null 2>&1' || fail "pipewire antwoordt niet: $(cat "$work/pipewire.log")"

# With no session manager the null sink gets its ports from its own port configuration.
pw-cli create-node adapter "{ factory.name = support.null-audio-sink node.name = $sink
  media.class = Audio/Sink object.linger = true audio.position = [ FL FR ]
  adapter.auto-port-config = { mode = dsp monitor = true position = preserve } }" >/dev/null ||
  fail "null-sink niet aan te maken"
wait_for "pw-jack jack_lsp 2>/dev/null | grep -qx '$sink:playback_FR'" || fail "de null-sink heeft geen JACK-poorten"

# The run command picks PipeWire here; jackd's own clients must not find a server from
# elsewhere on the machine, so they look for one of a name that nothing uses.
choice=$(cd "$work" && JACK_DEFAULT_SERVER="vorn-none-$$" bash "$source_dir/scripts/run.sh" --dry-run 2>&1)
expected="bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build/release --target vorn-playout
PipeWire draait: Vorn Playout start onder pw-jack en speelt af via PipeWire op de geluidsuitgang van het bureaublad.
pw-jack build/release/src/App/vorn-playout"
[ "$choice" = "$expected" ] || fail "run.sh --dry-run koos:
$choice"

QT_QPA_PLATFORM=offscreen LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 pw-jack "$program" >"$work/program.log" 2>&1 &
program_pid=$!

connected() { # every bus port connected to its playback port of the sink
  local connections bus
  connections=$(pw-jack jack_lsp -c 2>/dev/null | awk '/^[^ \t]/ { port = $0; next } { sub(/^[ \t]+/, ""); print port " -> " $0 }')
  for bus in "${buses[@]}"; do
    grep -qx "Vorn Playout:$bus out_left -> $sink:playback_FL" <<<"$connections" || return 1
    grep -qx "Vorn Playout:$bus out_right -> $sink:playback_FR" <<<"$connections" || return 1
  done
}
if ! wait_for 'connected || ! kill -0 "$program_pid" 2>/dev/null' || ! kill -0 "$program_pid" 2>/dev/null; then
  fail "de uitgangen staan niet op de null-sink:
$(pw-jack jack_lsp -c 2>&1)
$(cat "$work/program.log")"
fi

nodes=$(pw-cli ls Node | sed -n 's/^[ \t]*node.name = "\(.*\)"$/\1/p')
[ "$(grep -cx 'Vorn Playout' <<<"$nodes")" -eq 1 ] || fail "niet precies één PipeWire-node 'Vorn Playout' in:
$nodes"

kill -TERM "$program_pid"
status=0
for _ in $(seq 1 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "het programma eindigde met status $status:
$(cat "$work/program.log")"

echo "ok   één node met de acht uitgangen als poortparen op de PipeWire-standaarduitgang"
echo "1 passed, 0 failed"
