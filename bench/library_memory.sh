#!/usr/bin/env bash
# What a 100,000-row library costs the running program in private dirty memory
# (/proc/PID/smaps_rollup, what a process monitor shows as the program's own), on a
# JACK dummy server of the bench's own, the window drawn offscreen:
#   - the program with an empty library, once it is quiet: the base;
#   - the program with the library, once loaded, and after ten reloads (each started
#     by a file created in a watched folder: the watcher's rescan ends in a reload);
#   - the first start after an upgrade (no "tagReaderVersion" stored): the most memory
#     held while every stored file is read again, and how long the reading ran (the
#     life of the program's one low-priority thread).
# Figures in MiB above the base and as a multiple of the database file. Runs A B A B.
# The plug-in scan at every start reads the description of every installed LV2 plug-in
# at the same moment as the library loads and the upgrade's reading runs; with
# VORN_BENCH_PLUGINS=none it finds an empty plug-in folder, so the figures are the
# library's alone.
#
#   flock /tmp/vorn-jack.lock bench/library_memory.sh [build folder] [runs] [reloads]
# (under the machine-wide JACK lock, as every JACK server of the project runs)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
runs="${2:-2}"
reloads="${3:-10}"
source "$root/bench/program_run.sh" sqlite3 python3

# The name time_to_ready.sh uses: the machine keeps every name a JACK server has had.
export QT_QPA_PLATFORM=offscreen
if [ "${VORN_BENCH_PLUGINS:-}" = none ]; then
    mkdir -p "$work/no-plugins"
    export LV2_PATH="$work/no-plugins"
fi
start_jack vorn-bench-ready

big="$work/big.sqlite"
sqlite3 "$big" >/dev/null <"$root/bench/big_library.sql"
file_mib="$(python3 -c "import os; print(os.path.getsize('$big') / 1048576)")"

# Samples the program: `quiet PID` waits until it has used under 15 % of a core for
# 1.5 s (at least 3 s after the call) and prints its private dirty kB; `reloaded PID
# LOG N` waits until the day log LOG tells of rescan number N, then for quiet;
# `reread PID` follows the first start after an upgrade: the most private dirty kB up
# to quiet after the low-priority thread has ended, and that thread's life in seconds.
sampler() {
    python3 - "$@" <<'PY'
import os, sys, time
mode, pid = sys.argv[1], sys.argv[2]
tick = os.sysconf('SC_CLK_TCK')
def dirty():
    with open(f'/proc/{pid}/smaps_rollup') as rollup:
        for line in rollup:
            if line.startswith('Private_Dirty:'):
                return int(line.split()[1])
    return 0
def cpu():
    with open(f'/proc/{pid}/stat') as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick
def utility_running():
    for task in os.listdir(f'/proc/{pid}/task'):
        try:
            with open(f'/proc/{pid}/task/{task}/stat') as stat:
                if int(stat.read().rsplit(')', 1)[1].split()[16]) == 10:
                    return True
        except OSError:
            pass
    return False
peak = 0
def wait_quiet(limit=120):
    global peak
    start = time.monotonic()
    window = []
    while time.monotonic() - start < limit:
        now = time.monotonic()
        window.append((now, cpu()))
        peak = max(peak, dirty())
        window = [w for w in window if w[0] >= now - 1.5]
        if now - start >= 3 and now - window[0][0] >= 1.4 and (window[-1][1] - window[0][1]) / (now - window[0][0]) < 0.15:
            return
        time.sleep(0.02)
def wait_utility(appear_limit):
    global peak
    start = time.monotonic()
    while not utility_running():
        peak = max(peak, dirty())
        if time.monotonic() - start > appear_limit:
            return None, None
        time.sleep(0.01)
    began = time.monotonic()
    while utility_running():
        peak = max(peak, dirty())
        time.sleep(0.01)
    return began, time.monotonic()
if mode == 'quiet':
    wait_quiet()
    print(dirty(), peak)
elif mode == 'reloaded':
    log, wanted = sys.argv[3], int(sys.argv[4])
    start = time.monotonic()
    while time.monotonic() - start < 60:
        with open(log, encoding='utf-8', errors='replace') as lines:
            if sum('Wijziging in muziekmap: opnieuw scannen' in line for line in lines) >= wanted:
                break
        time.sleep(0.1)
    wait_quiet()
    print(dirty())
elif mode == 'reread':
    began, ended = wait_utility(30)
    wait_quiet()
    print(peak, 0 if began is None else round(ended - began, 3))
PY
}

# A private home per run: settings, the library with one watched folder, and that folder.
# The monthly database maintenance is marked done, so its run 20 s after the start does
# not fall among the reloads.
prepare() { # library file or ""; "upgrade" for no tagReaderVersion → sets home
    home="$work/home-$RANDOM$RANDOM"
    mkdir -p "$home/config/Vorn" "$home/data/Vorn" "$home/state" "$home/run" "$home/watched"
    chmod 700 "$home/run"
    local version="tagReaderVersion=2"
    [ "${2:-}" = upgrade ] && version=""
    cat >"$home/config/Vorn/Vorn Playout.ini" <<INI
[General]
appLanguage=nl
library.watch=true
lastDatabaseMaintenance=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
$version
INI
    if [ -n "$1" ]; then
        cp "$1" "$home/data/Vorn/Vorn.sqlite"
        sqlite3 "$home/data/Vorn/Vorn.sqlite" \
            "CREATE TABLE IF NOT EXISTS folders (path TEXT PRIMARY KEY, added REAL);
             INSERT INTO folders VALUES ('$home/watched', 1700000000);"
    fi
    return 0
}

launch() {
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/run" LC_ALL="$callers_lc_all" "$program" >"$home/program.log" 2>&1 &
    pid=$!
}
finish() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

base_once() {
    prepare ""
    launch
    sampler quiet "$pid" | cut -d' ' -f1
    finish
}

# Loaded, then after the reloads: two figures in kB.
loaded_once() {
    prepare "$big"
    launch
    local loaded after
    read -r loaded loading_peak <<<"$(sampler quiet "$pid")"
    for ((r = 0; r < reloads; r++)); do
        touch "$home/watched/new-$r.txt"
        after="$(sampler reloaded "$pid" "$home/state/Vorn Playout/Vorn Playout $(date +%F).log" $((r + 1)))"
    done
    finish
    echo "$loaded ${after:-$loaded} $loading_peak"
}

upgrade_once() {
    prepare "$big" upgrade
    launch
    sampler reread "$pid"
    finish
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/base" >"$work/loaded" >"$work/upgrade"
base_once >/dev/null # the first start fills the caches of the disk and fonts
for ((i = 0; i < runs; i++)); do
    echo "run $((i + 1)) of $runs, load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    base_once >>"$work/base"
    loaded_once >>"$work/loaded"
    upgrade_once >>"$work/upgrade"
done
base="$(median <"$work/base")"
report() { # label, kB
    python3 -c "k = ($2 - $base) / 1024; print(f'{\"$1\":<37} {$2 / 1024:6.1f} MiB, {k:6.1f} above the base ({k / $file_mib:.2f}× the file)')"
}
printf 'database file %.1f MiB; the program with an empty library: %.1f MiB private dirty\n' \
    "$file_mib" "$(python3 -c "print($base / 1024)")"
for ((i = 1; i <= runs; i++)); do
    read -r loaded after loading_peak <<<"$(sed -n "${i}p" "$work/loaded")"
    read -r peak seconds <<<"$(sed -n "${i}p" "$work/upgrade")"
    echo "run $i:"
    report "  start with the library, peak" "$loading_peak"
    report "  library loaded" "$loaded"
    report "  after $reloads reloads" "$after"
    report "  first start after an upgrade, peak" "$peak"
    echo "  the reading of every stored file: $seconds s"
done
