#!/usr/bin/env bash
# What the shown main window costs while audio plays, on a JACK dummy server of the bench's
# own, under Xvfb, with music-like programme (pink noise with a 2.5 Hz tremolo, so the meters
# move as with music). Measured with pidstat over 20 s each, A B A B where it says so:
#   - mpv playing the file, and qmmp (a Qt player) playing it, as anchors;
#   - the program with the window shown while player A and a looping jingle pad play, with
#     its main thread and its meter thread apart;
#   - the program during a 25 s crossfade of players A and B (NEXT with a 25 s fade), checked
#     from the status document to have both players playing through the measuring time;
#   - the program with the window unmapped (xdotool), where drawing must cost next to nothing;
#   - the file-system calls a second of the whole program while shown (strace -c).
# Every measure is taken in both rounds, and ratios to mpv are given as the range over every
# pairing of rounds. Everything runs in a private home and stops by itself.
#
#   flock /tmp/vorn-jack.lock bench/main_window_cpu.sh [build folder]   (default build/test)
# (under the machine-wide JACK lock, as every JACK server of the project runs)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
seconds=20
source "$root/bench/program_run.sh" Xvfb pidstat xdotool mpv ffmpeg curl strace

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_STATE_HOME="$work/home/state" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/Vorn" "$XDG_CONFIG_HOME/qmmp" "$XDG_DATA_HOME/Vorn" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"

# The audio: 4 minutes of music-like programme for the players, a 5-second jingle on pad 1.
song="$work/files/song.wav"
second="$work/files/second.wav"
jingle="$work/files/jingle.wav"
ffmpeg -v error -f lavfi -i "anoisesrc=color=pink:duration=240:amplitude=0.5" -af "tremolo=f=2.5:d=0.8" -ac 2 -ar 48000 "$song"
cp "$song" "$second"
ffmpeg -v error -f lavfi -i "sine=frequency=880:duration=5" -ac 2 -ar 48000 "$jingle"

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cat > "$XDG_CONFIG_HOME/Vorn/Vorn Playout.ini" <<EOF2
[General]
appLanguage=nl
remote.enabled=true
remote.port=$port
onAir=true
tagReaderVersion=2
jingles.enabled=true
fadeOnNext=25
EOF2
pad() { printf '{"colorIndex": 2, "mode": "%s", "title": "%s"%s}' "$1" "$2" "$3"; }
pads="$(pad loop Jingle ", \"url\": \"file://$jingle\"")"
for _ in $(seq 2 40); do pads="$pads, $(pad toggle "" "")"; done
entry() { printf '{"artist": "Bench", "cueIn": 0, "duration": 240, "id": "%s", "status": "pending", "title": "%s", "url": "file://%s"}' "$1" "$2" "$3"; }
# Each round starts from this playlist, as round 1's NEXT leaves the first song aired.
write_state() {
cat > "$XDG_DATA_HOME/Vorn/state.json" <<EOF2
{
  "carts": [{"loop": false}, {"loop": false}, {"loop": false}, {"loop": false}],
  "jingles": [$pads],
  "playlist": [$(entry 6E1D5B6A-0F49-4C35-9C3B-2B6F8D0A9E11 "Vier minuten" "$song"),
               $(entry 6E1D5B6A-0F49-4C35-9C3B-2B6F8D0A9E12 "Nog vier minuten" "$second")]
}
EOF2
}
# qmmp plays through JACK (its configuration lives in one of two places, by version).
mkdir -p "$HOME/.qmmp"
printf '[Output]\ncurrent_plugin=jack\n' | tee "$XDG_CONFIG_HOME/qmmp/qmmprc" > "$HOME/.qmmp/qmmprc"

start_jack vorn-bench-window
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
sleep 2

# CPU of a process (or of one of its threads, by name) over the measuring time, in percent of one core.
cpu_of() {
    pidstat -u -p "$1" 1 "$seconds" | awk '/^Average/ && $0 !~ /%CPU/ { print $(NF-2) }'
}
threads_of() { # prints "main meter" for the program
    pidstat -t -u -p "$1" 1 "$seconds" | awk -v pid="$1" '
        /^Average/ && $0 !~ /%CPU/ {
            cpu = $(NF-2)
            if ($4 == pid) main = cpu
            if ($0 ~ /Vorn meter$/) meter = $(NF-3) }  # a thread name of two words
        END { printf "%s %s\n", main == "" ? "?" : main, meter == "" ? "?" : meter }'
}
anchor() { # anchor NAME COMMAND...; a function NAME_playing, where there is one, starts the playing
    "${@:2}" >"$work/$1.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    sleep 3
    if declare -F "$1_playing" >/dev/null; then "$1_playing"; sleep 1; fi
    cpu_of "$pid"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

qmmp_playing() { QT_QPA_PLATFORM=xcb qmmp --play >/dev/null 2>&1; } # the running qmmp takes the command
press() { curl -s --max-time 5 -X POST "http://127.0.0.1:$port/api/press?code=$1" >/dev/null; }
state_of() { curl -s --max-time 5 "http://127.0.0.1:$port/api/status" | python3 -c \
    "import json,sys; print(json.load(sys.stdin)['$1']['state'])" 2>/dev/null || true; }

program_pid=""
start_program() {
    write_state
    QT_QPA_PLATFORM=xcb LC_ALL="$callers_lc_all" "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
    for _ in $(seq 1 60); do [ "$(state_of a)" = "ready" ] && break; sleep 0.5; done
    [ "$(state_of a)" = "ready" ] || { echo "player A never got ready; see $work/program.log" >&2; cat "$work/program.log" >&2; exit 1; }
}
stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
}

both_playing() { [ "$(state_of a)" = "playing" ] && [ "$(state_of b)" = "playing" ]; }

declare -a mpv_runs qmmp_runs shown_runs crossfade_runs unmapped_runs
for round in 1 2; do
    mpv_runs+=("$(anchor mpv mpv --no-video --ao=jack --really-quiet --loop=inf "$song")")
    if command -v qmmp >/dev/null; then
        qmmp_runs+=("$(anchor qmmp env QT_QPA_PLATFORM=xcb qmmp "$song")")
    fi
    start_program
    press PLAYA
    press J1
    sleep 2
    shown_runs+=("$(threads_of "$program_pid") $(cpu_of "$program_pid")")
    if [ "$round" = 1 ]; then
        # The file-system calls of display-rate and audio code: none are expected.
        timeout -s INT 10 strace -f -c -e trace=%file -o "$work/strace.txt" -p "$program_pid" >/dev/null 2>&1 || true
        fs_calls="$(awk '/total/ { print $4 }' "$work/strace.txt")"
    fi
    press NEXT # player B comes in over the 25 s fade of NEXT
    sleep 2
    both_playing || { echo "round $round: the crossfade did not start with both players playing" >&2; exit 1; }
    crossfade="$(cpu_of "$program_pid")"
    both_playing || { echo "round $round: a player stopped inside the crossfade's measuring time" >&2; exit 1; }
    crossfade_runs+=("$crossfade")
    window="$(xdotool search --pid "$program_pid" --name 'Vorn Playout' | head -1)"
    xdotool windowunmap "$window"
    sleep 2
    unmapped_runs+=("$(cpu_of "$program_pid")")
    stop_program
done

# The range of a figure over the rounds, and of its ratio to mpv over every pairing of rounds.
range_of() { python3 -c "import sys; v=[float(x) for x in sys.argv[1:]]; print(f'{min(v):.2f}-{max(v):.2f}')" "$@"; }
ratio_range() { # ratio_range "OURS..." "MPV..."
    python3 -c "import sys; o=[float(x) for x in sys.argv[1].split()]; m=[max(float(x), 0.01) for x in sys.argv[2].split()]
r=[a / b for a in o for b in m]; print(f'{min(r):.2f}-{max(r):.2f}')" "$1" "$2"
}
mpv="${mpv_runs[*]}"
echo "mpv (one file)                     : $(range_of $mpv) % of one core (rounds: $mpv)"
[ -n "${qmmp_runs[*]:-}" ] && echo "qmmp (one file)                    : $(range_of ${qmmp_runs[*]}) % (rounds: ${qmmp_runs[*]})  = $(ratio_range "${qmmp_runs[*]}" "$mpv") x mpv"
shown_whole=()
for run in "${shown_runs[@]}"; do
    read -r main meter whole <<<"$run"
    shown_whole+=("$whole")
    echo "Vorn, window shown (A + pad), round: ${whole}% (main thread ${main}%, meter thread ${meter}%)"
done
echo "Vorn, window shown (A + pad)       : $(range_of ${shown_whole[*]})%  = $(ratio_range "${shown_whole[*]}" "$mpv") x mpv"
echo "Vorn, 25 s crossfade A to B        : $(range_of ${crossfade_runs[*]})% (rounds: ${crossfade_runs[*]}; both players playing throughout)  = $(ratio_range "${crossfade_runs[*]}" "$mpv") x mpv"
echo "Vorn, window unmapped              : $(range_of ${unmapped_runs[*]})% (rounds: ${unmapped_runs[*]})"
echo "Vorn, file-system calls while shown: $(python3 -c "print(f'{int(${fs_calls:-0}) / 10:.1f}')") a second"
