#!/usr/bin/env bash
# What the shown main window costs while audio plays: player A plays a 4-minute MP3 and one
# jingle pad loops on a JACK dummy server of the bench's own, the window is shown under
# Xvfb, and the program's CPU over 20 s (pidstat) is compared with mpv playing the same
# file on the same server; then again with the window unmapped (xdotool), where drawing
# must cost next to nothing. Everything runs in a private home and stops by itself.
#
#   flock /tmp/vorn-jack.lock bench/main_window_cpu.sh [build folder]   (default build/test)
# (under the machine-wide JACK lock, as every JACK server of the project runs)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
seconds=20
source "$root/bench/program_run.sh" Xvfb pidstat xdotool mpv ffmpeg curl

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_STATE_HOME="$work/home/state" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/Vorn" "$XDG_DATA_HOME/Vorn" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"

# The audio: a 4-minute MP3 for player A, a 5-second jingle on pad 1.
song="$work/files/song.mp3"
jingle="$work/files/jingle.wav"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=240" -ac 2 -ar 48000 -b:a 192k "$song"
ffmpeg -v error -f lavfi -i "sine=frequency=880:duration=5" -ac 2 -ar 48000 "$jingle"

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cat > "$XDG_CONFIG_HOME/Vorn/Vorn Playout.ini" <<EOF
[General]
appLanguage=nl
remote.enabled=true
remote.port=$port
onAir=true
tagReaderVersion=2
jingles.enabled=true
EOF
pad() { printf '{"colorIndex": 2, "mode": "%s", "title": "%s"%s}' "$1" "$2" "$3"; }
pads="$(pad loop Jingle ", \"url\": \"file://$jingle\"")"
for _ in $(seq 2 40); do pads="$pads, $(pad toggle "" "")"; done
cat > "$XDG_DATA_HOME/Vorn/state.json" <<EOF
{
  "carts": [{"loop": false}, {"loop": false}, {"loop": false}, {"loop": false}],
  "jingles": [$pads],
  "playlist": [{"artist": "Bench", "cueIn": 0, "duration": 240, "id": "6E1D5B6A-0F49-4C35-9C3B-2B6F8D0A9E11",
                "status": "pending", "title": "Vier minuten", "url": "file://$song"}]
}
EOF

start_jack vorn-bench-window
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
sleep 2

# CPU of a process over the measuring time, in percent of one core.
cpu_of() {
    pidstat -u -p "$1" 1 "$seconds" | awk '/^Average/ && $0 !~ /%CPU/ { print $(NF-2) }'
}

mpv --no-video --ao=jack --really-quiet --loop=inf "$song" &
mpv_pid=$!
pids+=($mpv_pid)
sleep 2
mpv_cpu="$(cpu_of "$mpv_pid")"
kill "$mpv_pid"

QT_QPA_PLATFORM=xcb LC_ALL="$callers_lc_all" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
press() { curl -s --max-time 5 -X POST "http://127.0.0.1:$port/api/press?code=$1" >/dev/null; }
state_of_a() { curl -s --max-time 5 "http://127.0.0.1:$port/api/status" | python3 -c \
    'import json,sys; print(json.load(sys.stdin)["a"]["state"])' 2>/dev/null || true; }
for _ in $(seq 1 60); do [ "$(state_of_a)" = "ready" ] && break; sleep 0.5; done
[ "$(state_of_a)" = "ready" ] || { echo "player A never got ready; see $work/program.log" >&2; cat "$work/program.log" >&2; exit 1; }
press PLAYA
press J1
sleep 2
shown_cpu="$(cpu_of "$program_pid")"

window="$(xdotool search --pid "$program_pid" --name 'Vorn Playout' | head -1)"
xdotool windowunmap "$window"
sleep 2
unmapped_cpu="$(cpu_of "$program_pid")"

ratio() { python3 -c "print(f'{float($1) / max(float($2), 0.01):.2f}')"; }
echo "mpv (one MP3)                  : ${mpv_cpu}% of one core"
echo "Vorn, window shown (A + pad)   : ${shown_cpu}%  = $(ratio "$shown_cpu" "$mpv_cpu") x mpv"
echo "Vorn, window unmapped          : ${unmapped_cpu}%  = $(ratio "$unmapped_cpu" "$mpv_cpu") x mpv"
