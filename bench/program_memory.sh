#!/usr/bin/env bash
# Whether the running program's own memory grows with time: the real program on a JACK
# dummy server of the bench's own, the window drawn offscreen, its private dirty memory
# (/proc/PID/smaps_rollup, what a process monitor shows as the program's own; the
# anonymous part too) sampled every 10 s. Private clean pages are left out: they are
# the libraries' code, which the kernel drops and reads again as it likes. Two runs: idle (an empty playlist) and with four carts looping
# (each a 20 s WAV, started through the remote control). Each reports the growth per
# hour after the warm-up, as the least-squares slope of the samples after it.
#
#   flock /tmp/vorn-jack.lock bench/program_memory.sh [build folder] [minutes] [warm-up minutes]
# (30 and 10 by default; under the machine-wide JACK lock, as every JACK server of the
# project runs)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
minutes="${2:-30}"
warmup="${3:-10}"
source "$root/bench/program_run.sh" python3 curl

export QT_QPA_PLATFORM=offscreen
start_jack vorn-bench-ready

# A private home: settings with the remote control on a free port, and for the playing
# run a saved state whose four carts hold a looping WAV each.
prepare() { # "idle" or "playing" → sets home and port
    home="$work/home-$1"
    mkdir -p "$home/config/Vorn" "$home/data/Vorn" "$home/state" "$home/run" "$home/music"
    chmod 700 "$home/run"
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    cat >"$home/config/Vorn/Vorn Playout.ini" <<INI
[General]
appLanguage=nl
cartCount=4
remote.enabled=true
remote.port=$port
tagReaderVersion=2
lastDatabaseMaintenance=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
INI
    [ "$1" = playing ] || return 0
    python3 - "$home" <<'PY'
import json, math, struct, sys, wave
home = sys.argv[1]
carts = []
for n in range(4):
    path = f'{home}/music/loop-{n + 1}.wav'
    with wave.open(path, 'wb') as out:
        out.setnchannels(2); out.setsampwidth(2); out.setframerate(48000)
        tone = 220.0 * (n + 1)
        frames = bytearray()
        for i in range(48000 * 20):
            v = int(6000 * math.sin(2 * math.pi * tone * i / 48000))
            frames += struct.pack('<hh', v, v)
        out.writeframes(bytes(frames))
    carts.append({'url': 'file://' + path, 'loop': True})
with open(f'{home}/data/Vorn/state.json', 'w') as state:
    json.dump({'playlist': [], 'carts': carts, 'jingles': []}, state)
PY
}

launch() {
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/run" "$program" >"$home/program.log" 2>&1 &
    pid=$!
    pids+=("$pid")
}

status() { curl -s --max-time 5 "http://127.0.0.1:$port/api/status" || true; }
wait_remote() {
    for _ in $(seq 1 300); do
        status | grep -q '"station"' && return 0
        sleep 0.1
    done
    echo "the program's remote control never answered" >&2
    exit 1
}
play_carts() {
    for n in 1 2 3 4; do curl -s --max-time 5 -X POST "http://127.0.0.1:$port/api/press?code=C$n" >/dev/null; done
    local playing
    for _ in $(seq 1 100); do
        playing="$(status | python3 -c 'import json, sys; print(sum(c.get("state") == "playing" for c in json.load(sys.stdin)["carts"]))')"
        [ "$playing" = 4 ] && return 0
        sleep 0.1
    done
    echo "only $playing of the four carts play" >&2
    exit 1
}

# Samples every 10 s for the run's length: "seconds private_dirty_kB anonymous_kB" per line.
sample() {
    local samples="$work/$1.samples" t
    : >"$samples"
    for ((t = 0; t <= minutes * 60; t += 10)); do
        awk -v t="$t" '/^Private_Dirty:/ {p = $2} /^Anonymous:/ {a = $2} END {print t, p, a}' \
            "/proc/$pid/smaps_rollup" >>"$samples"
        sleep 10
    done
}

slope() { # samples file → MiB per hour of the private and the anonymous memory after the warm-up
    python3 - "$1" "$warmup" <<'PY'
import sys
rows = [tuple(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
after = [r for r in rows if r[0] >= float(sys.argv[2]) * 60] or rows
def fit(column):
    xs = [r[0] for r in after]; ys = [r[column] for r in after]
    n = len(xs); mx = sum(xs) / n; my = sum(ys) / n
    var = sum((x - mx) ** 2 for x in xs)
    return 0.0 if var == 0 else sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / var * 3600 / 1024
print(f'{fit(1):+.2f} {fit(2):+.2f} {rows[0][1] / 1024:.1f} {rows[-1][1] / 1024:.1f} {len(after)}')
PY
}

run() { # idle | playing
    prepare "$1"
    launch
    wait_remote
    [ "$1" = playing ] && play_carts
    echo "$1: sampling for $minutes min, load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    sample "$1"
    [ "$1" = playing ] && { status | grep -q '"playing":true\|"state":"playing"' || echo "playing: the carts stopped" >&2; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    read -r private anonymous first last count <<<"$(slope "$work/$1.samples")"
    printf '%-8s private dirty %+7.2f MiB/h, anonymous %+7.2f MiB/h after the first %s min (%s samples; private dirty %.1f → %.1f MiB)\n' \
        "$1" "$private" "$anonymous" "$warmup" "$count" "$first" "$last"
}

run idle
run playing
