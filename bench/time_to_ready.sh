#!/usr/bin/env bash
# Time from exec to the program's first answer of the remote control, and to the moment
# it goes quiet (library loaded, background checks done: see "Quiet" below),
# on a JACK dummy server of the bench's own, with an empty library and with a
# 100,000-row one, beside the sqlite3 program dumping that library. Whole processes,
# A B A B, medians of N runs; the window is drawn offscreen.
#
#   flock /tmp/vorn-jack.lock bench/time_to_ready.sh [build folder] [runs]
# (under the machine-wide JACK lock, as every JACK server of the project runs)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
runs="${2:-7}"
source "$root/bench/program_run.sh" sqlite3 curl python3

export QT_QPA_PLATFORM=offscreen
start_jack vorn-bench-ready

# The 100,000-row library.
big="$work/big.sqlite"
sqlite3 "$big" >/dev/null <"$root/bench/big_library.sql"


# A private home per run: settings with the remote on a free port, and the library.
prepare() { # library file or "" → sets home and port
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
INI
    [ -n "$1" ] && cp "$1" "$home/data/Vorn/Vorn.sqlite"
    return 0
}

now() { date +%s.%N; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# One start: seconds to the first answer, seconds to quiet.
start_once() {
    prepare "$1"
    local started answered quiet pid
    started="$(now)"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/run" LC_ALL="$callers_lc_all" "$program" >"$home/program.log" 2>&1 &
    pid=$!
    while ! curl -s --max-time 1 -o /dev/null "http://127.0.0.1:$port/api/status"; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended; see $home/program.log" >&2; exit 1; }
        sleep 0.005
    done
    answered="$(now)"
    # Quiet: CPU ticks (10 ms each) sampled every 100 ms for eight seconds; the idle
    # rate is that of the last three (the audio clients and timers of a program that
    # waits); quiet is the start of the first 300 ms window from which on no window
    # takes more than that rate plus three ticks (10 % of a core): an upper bound of
    # the moment the library is shown.
    local samples=()
    for _ in $(seq 1 80); do
        samples+=("$(now) $(cpu_ticks "$pid")")
        sleep 0.1
    done
    quiet="$(printf '%s\n' "${samples[@]}" | python3 -c '
import sys
rows = [tuple(map(float, line.split())) for line in sys.stdin if line.strip()]
t, c = [r[0] for r in rows], [r[1] for r in rows]
tail = [i for i in range(len(t)) if t[i] >= t[-1] - 3]
rate = (c[-1] - c[tail[0]]) / (t[-1] - t[tail[0]])
busy = lambda i: c[i + 3] - c[i] > rate * (t[i + 3] - t[i]) + 3
last = max((i for i in range(len(t) - 3) if busy(i)), default=-1)
print(t[last + 1] if last + 1 < len(t) else t[-1])')"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    python3 -c "print(f'{$answered - $started:.3f} {$quiet - $started:.3f}')"
}

dump_once() {
    local started ended
    started="$(now)"
    sqlite3 "$big" .dump >/dev/null
    ended="$(now)"
    python3 -c "print(f'{$ended - $started:.3f}')"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/empty" >"$work/full" >"$work/dump"
start_once "" >/dev/null # the first start fills the caches of the disk and fonts
for ((i = 0; i < runs; i++)); do
    start_once "" >>"$work/empty"
    start_once "$big" >>"$work/full"
    dump_once >>"$work/dump"
done
dump="$(median <"$work/dump")"
for kind in empty full; do
    ready="$(awk '{ print $1 }' "$work/$kind" | median)"
    quiet="$(awk '{ print $2 }' "$work/$kind" | median)"
    printf '%-5s library: remote answers %.3f s, quiet %.3f s (%.2f× the sqlite3 dump)\n' \
        "$kind" "$ready" "$quiet" "$(python3 -c "print($quiet / $dump)")"
done
printf 'sqlite3 .dump of 100,000 rows: %.3f s\n' "$dump"
