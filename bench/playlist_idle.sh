#!/usr/bin/env bash
# What a playlist that only sits there costs the real program, by its length: the time
# from exec to the remote control's first answer, and the CPU of the whole process and
# of its main thread over a quiet stretch with nothing playing (after the start-up
# checks), at 0, 1,000, 10,000 and 30,000 items restored from the saved state. On a JACK
# dummy server of the bench's own, the window drawn offscreen. Given a second build
# folder, the runs alternate between the two (A B A B) and both are printed.
#
#   flock /tmp/vorn-jack.lock bench/playlist_idle.sh [build folder] [other build folder]
#   environment: RUNS (2 per build and length), SIZES ("0 1000 10000 30000"),
#                QUIET (seconds measured, 20), SETTLE (seconds before, 10)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
other="${2:-}"
runs="${RUNS:-2}"
sizes="${SIZES:-0 1000 10000 30000}"
quiet="${QUIET:-20}"
settle="${SETTLE:-10}"
source "$root/bench/program_run.sh" curl python3
programs=("$program")
if [ -n "$other" ]; then
    [ -x "$other/src/App/vorn-playout" ] || { echo "no program at $other/src/App/vorn-playout: build first" >&2; exit 1; }
    programs+=("$other/src/App/vorn-playout")
fi

export QT_QPA_PLATFORM=offscreen
start_jack vorn-bench-playlist

# One short file for every item: only the two main players open theirs.
python3 - "$work/kort.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], 'wb') as out:
    out.setnchannels(2); out.setsampwidth(2); out.setframerate(48000)
    out.writeframes(bytes(4 * 48000))
PY

# A private home with the remote on a free port and a saved state of that many items.
prepare() { # items → sets home and port
    home="$work/home-$RANDOM$RANDOM"
    mkdir -p "$home/config/Vorn" "$home/data/Vorn" "$home/state" "$home/run"
    chmod 700 "$home/run"
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    cat >"$home/config/Vorn/Vorn Playout.ini" <<INI
[General]
appLanguage=nl
remote.enabled=true
remote.port=$port
tagReaderVersion=2
lastDatabaseMaintenance=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
INI
    python3 - "$home/data/Vorn/state.json" "$1" "$work/kort.wav" <<'PY'
import json, sys, uuid
path, count, audio = sys.argv[1], int(sys.argv[2]), sys.argv[3]
items = [{'id': str(uuid.uuid4()).upper(), 'url': 'file://' + audio, 'title': f'Nummer {i}',
          'artist': f'Artiest {i % 500}', 'duration': 150.0 + i % 120, 'cueIn': 0, 'status': 'pending'}
         for i in range(count)]
with open(path, 'w') as state:
    json.dump({'playlist': items, 'carts': [], 'jingles': []}, state)
PY
}

now() { date +%s.%N; }
ticks() { awk '{ print $14 + $15 }' "$1"; }

# One start: "seconds-to-answer process-cpu% main-thread-cpu%".
run_once() { # program items
    prepare "$2"
    local started answered pid p0 m0 hz
    hz="$(getconf CLK_TCK)"
    started="$(now)"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/run" LC_ALL="$callers_lc_all" "$1" >"$home/program.log" 2>&1 &
    pid=$!
    while ! curl -s --max-time 1 -o /dev/null "http://127.0.0.1:$port/api/status"; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended; see $home/program.log" >&2; exit 1; }
        sleep 0.005
    done
    answered="$(now)"
    sleep "$settle"
    p0="$(ticks "/proc/$pid/stat")"; m0="$(ticks "/proc/$pid/task/$pid/stat")"
    sleep "$quiet"
    python3 -c "print(f'{$answered - $started:.3f} {($(ticks "/proc/$pid/stat") - $p0) * 100 / $hz / $quiet:.2f} {($(ticks "/proc/$pid/task/$pid/stat") - $m0) * 100 / $hz / $quiet:.2f}')"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
    for ((i = 0; i < runs; i++)); do
        for p in "${!programs[@]}"; do run_once "${programs[$p]}" "$size" >>"$work/runs-$p-$size"; done
    done
done
echo "load at the end:   $(cut -d' ' -f1-3 /proc/loadavg)"
for p in "${!programs[@]}"; do
    echo "${programs[$p]}"
    for size in $sizes; do
        f="$work/runs-$p-$size"
        printf '  %6s items: remote answers %s s (median %s), whole process %s %% (median %s), main thread %s %% (median %s)\n' \
            "$size" "$(cut -d' ' -f1 "$f" | paste -sd' ')" "$(cut -d' ' -f1 "$f" | median)" \
            "$(cut -d' ' -f2 "$f" | paste -sd' ')" "$(cut -d' ' -f2 "$f" | median)" \
            "$(cut -d' ' -f3 "$f" | paste -sd' ')" "$(cut -d' ' -f3 "$f" | median)"
    done
done
