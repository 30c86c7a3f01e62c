#!/usr/bin/env bash
# What the program costs while it waits (empty library and playlist, window drawn
# offscreen) beside its floor: one bare JACK client with as many port pairs as the
# program's one client has (one pair per running unit), only writing silence. CPU as %
# of one core and context switches per second over 30 s, whole processes, A B A B, on a
# JACK dummy server of its own at 256 frames (187.5 periods a second).
#
#   flock /tmp/vorn-jack.lock bench/idle_cost.sh [build folder] [pairs]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
pairs="${2:-3}"
source "$root/bench/program_run.sh" jack_lsp curl python3
floor="$build/bench/vorn_jack_clients_idle"
[ -x "$floor" ] || { echo "no $floor: build first" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
start_jack vorn-bench-idle

window=30
hz="$(getconf CLK_TCK)"
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'; }
# "name=ticks,switches" of every thread of a process, one a line.
thread_counts() {
    for task in /proc/"$1"/task/*; do
        local name
        name="$(tr ' ' _ <"$task/comm")"
        [ "${task##*/}" = "$1" ] && name="main_thread"
        printf '%s=%s,%s\n' "$name" "$(awk '{ print $14 + $15 }' "$task/stat")" \
            "$(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status")"
    done 2>/dev/null
}
# "cpu% switches/s" of a running process over the window; its busiest threads go to $work/threads.
measure() {
    local t0 s0 before
    t0="$(ticks "$1")"; s0="$(switches "$1")"; before="$(thread_counts "$1")"
    sleep "$window"
    python3 -c "print(f'{($(ticks "$1") - $t0) * 100 / $hz / $window:.2f} {($(switches "$1") - $s0) / $window:.0f}')"
    python3 - "$hz" "$window" "$before" "$(thread_counts "$1")" >>"$work/threads" <<'PY'
import sys
hz, window = float(sys.argv[1]), float(sys.argv[2])
def read(text):
    counts = {}
    for line in text.splitlines():
        name, _, values = line.rpartition("=")
        ticks, switches = values.split(",")
        old = counts.get(name, (0, 0))
        counts[name] = (old[0] + int(ticks), old[1] + int(switches))
    return counts
before, after = read(sys.argv[3]), read(sys.argv[4])
rows = sorted(((after[n][0] - before.get(n, (0, 0))[0], after[n][1] - before.get(n, (0, 0))[1], n) for n in after), reverse=True)
print("  " + ", ".join(f"{n} {t * 100 / hz / window:.2f} % {s / window:.0f}/s" for t, s, n in rows[:5] if t or s))
PY
}

pairs_of_ports=0
clients=""
program_once() {
    local home port pid
    home="$work/home-$RANDOM$RANDOM"
    mkdir -p "$home/config/Vorn" "$home/data/Vorn" "$home/state" "$home/run"
    chmod 700 "$home/run"
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    printf '[General]\nappLanguage=nl\nremote.enabled=true\nremote.port=%s\n' "$port" >"$home/config/Vorn/Vorn Playout.ini"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/run" LC_ALL="$callers_lc_all" "$program" >"$home/program.log" 2>&1 &
    pid=$!
    until curl -s --max-time 1 -o /dev/null "http://127.0.0.1:$port/api/status"; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended; see $home/program.log" >&2; exit 1; }
        sleep 0.05
    done
    sleep 10 # the start-up checks and the plug-in scan are done
    clients="$(jack_lsp | cut -d: -f1 | sort -u | grep -v '^system$' | paste -sd, -)" # the clients with ports
    pairs_of_ports=$(($(jack_lsp | grep -c '^Vorn Playout:') / 2))
    measure "$pid"
    local said
    said="$(grep -c 'was not finished' "$work/jackd.log" || true)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 1
    echo $(($(grep -c 'was not finished' "$work/jackd.log" || true) - said)) >>"$work/unfinished"
}

floor_once() {
    local pid
    "$floor" "$pairs_of_ports" $((window + 6)) &
    pid=$!
    sleep 4
    measure "$pid"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

: >"$work/program" >"$work/floor" >"$work/unfinished" >"$work/threads"
for ((i = 0; i < pairs; i++)); do
    echo "program, run $((i + 1)), busiest threads:" >>"$work/threads"
    program_once >>"$work/program"
    echo "bare client, run $((i + 1)), busiest threads:" >>"$work/threads"
    floor_once >>"$work/floor"
done
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program at idle:        cpu % $(cut -d' ' -f1 "$work/program" | tr '\n' ' ')(median $(cut -d' ' -f1 "$work/program" | median)), switches/s median $(cut -d' ' -f2 "$work/program" | median)"
echo "program's JACK clients with ports: $clients"
echo "one bare client with $pairs_of_ports port pairs: cpu % $(cut -d' ' -f1 "$work/floor" | tr '\n' ' ')(median $(cut -d' ' -f1 "$work/floor" | median)), switches/s median $(cut -d' ' -f2 "$work/floor" | median)"
echo "\"was not finished\" lines jackd logged after each SIGTERM of the program: $(paste -sd' ' "$work/unfinished")"
cat "$work/threads"
