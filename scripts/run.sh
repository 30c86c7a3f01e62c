#!/usr/bin/env bash
# Builds Vorn Playout in release mode and starts it. Starts a JACK server with the
# dummy driver first when no JACK server is reachable (a machine without sound card).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build/release --target vorn-playout

jack_pid=""
app_pid=""
stop_all() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
  [ -z "$jack_pid" ] || kill "$jack_pid" 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT TERM

if ! jack_lsp >/dev/null 2>&1; then
  echo "Geen JACK-server bereikbaar: JACK wordt gestart met het dummy-stuurprogramma (geen geluidskaart)."
  jackd --no-realtime -d dummy -r 48000 -P 8 -C 8 >/dev/null 2>&1 &
  jack_pid=$!
  for _ in $(seq 1 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
fi

# In the background so that a signal to this script reaches the program and the server.
build/release/src/App/vorn-playout "$@" &
app_pid=$!
wait "$app_pid" || status=$?
app_pid=""
exit "${status:-0}"
