#!/usr/bin/env bash
# Builds Vorn Playout in release mode and starts it on the machine's own sound output,
# taking the first of these that is there:
#   1. a JACK server that answers: the program joins it;
#   2. PipeWire running for this user with an output, and pw-jack: the program runs under
#      pw-jack, so every output bus is a PipeWire node on the desktop's default output;
#   3. an ALSA playback card: jackd on the first card, stopped when the program ends;
#   4. otherwise (no card, or the card busy): jackd with the dummy driver; nothing is heard.
# One Dutch line on the terminal says which. With --dry-run as the first argument it
# prints the commands it would run (install, build, then that line, the server and the
# program), and installs, builds and starts nothing.
# The remaining arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

dry_run=0
if [ "${1:-}" = "--dry-run" ]; then
  dry_run=1
  shift
fi

program=build/release/src/App/vorn-playout
install=(bash scripts/install-deps.sh)
configure=(cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=OFF)
build=(cmake --build build/release --target vorn-playout)
# Where the kernel describes the sound cards; only read when aplay is not installed.
proc_asound="${VORN_PROC_ASOUND:-/proc/asound}"

have() { command -v "$1" >/dev/null 2>&1; }

# True when a PipeWire daemon serves this user. pw-cli asks the daemon itself (a socket
# left behind by a daemon that stopped does not count); without pw-cli the socket in the
# runtime folder is all there is to go by.
pipewire_running() {
  if have pw-cli; then
    timeout 5 pw-cli info 0 >/dev/null 2>&1
  else
    [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]
  fi
}

# A bare daemon, as one installed beside PulseAudio, plays nowhere: PipeWire has an
# output only where its session manager made a sink of a card (or of a desktop's own).
pipewire_has_sink() {
  have pw-cli || return 0
  timeout 5 pw-cli ls Node 2>/dev/null | grep -q 'media.class = "Audio/Sink"'
}

# Sets card (the ALSA name, "hw:N" or "hw:N,D") and card_name to the first card with a
# playback device; answers false when there is none.
card=""
card_name=""
find_playback_card() {
  local line number device
  if have aplay; then
    local pattern='^card ([0-9]+): [^ ]* \[([^]]*)\], device ([0-9]+):'
    while IFS= read -r line; do
      if [[ $line =~ $pattern ]]; then
        number=${BASH_REMATCH[1]}
        card_name=${BASH_REMATCH[2]}
        device=${BASH_REMATCH[3]}
        break
      fi
    done < <(LC_ALL=C aplay -l 2>/dev/null || true)
  elif [ -r "$proc_asound/cards" ]; then
    local pattern='^ *([0-9]+) \[[^]]*\]: [^ ]+ - (.*)$' pcm
    while IFS= read -r line; do
      [[ $line =~ $pattern ]] || continue
      for pcm in "$proc_asound/card${BASH_REMATCH[1]}"/pcm*p; do
        [ -d "$pcm" ] || continue
        number=${BASH_REMATCH[1]}
        card_name=${BASH_REMATCH[2]}
        device=${pcm##*/pcm}
        device=${device%p}
        break 2
      done
    done <"$proc_asound/cards"
  fi
  [ -n "${number:-}" ] || return 1
  card="hw:$number"
  [ "$device" = 0 ] || card="hw:$number,$device"
}

# Answers why the card cannot be opened now ("bezet" when another program holds it), or
# nothing when it can. aplay opens it and plays nothing (the input is empty), so nothing
# is heard; without aplay the kernel's state of each playback stream tells.
card_problem() {
  if have aplay; then
    local output
    output=$(LC_ALL=C aplay -q -D "$card" -t raw -f S16_LE -c 2 -r 48000 /dev/null 2>&1) && return 0
    case "$output" in
      *"audio open error: Device or resource busy"*) echo "bezet door een ander programma" ;;
      *"audio open error: "*)
        output=${output##*audio open error: }
        echo "niet te openen (${output%%$'\n'*})"
        ;;
    esac
  else
    local number=${card#hw:} status
    number=${number%%,*}
    for status in "$proc_asound/card$number"/pcm*p/sub*/status; do
      [ -r "$status" ] || continue
      if [ "$(head -n 1 "$status")" != "closed" ]; then
        echo "bezet door een ander programma"
        return 0
      fi
    done
  fi
}

nothing_heard="JACK wordt gestart met het dummy-stuurprogramma; er is niets te horen."
dummy_server=(jackd --no-realtime -d dummy -r 48000 -P 8 -C 8)

# Prints a command as a shell would read it back: plain words as they are, others quoted.
show() {
  local word words=() plain='^[][A-Za-z0-9_@%+=:,./-]+$' quote="'"
  for word in "$@"; do
    if [[ $word =~ $plain ]]; then words+=("$word"); else words+=("'${word//$quote/$quote\\$quote$quote}'"); fi
  done
  echo "${words[*]}"
}

# Sets line (what the terminal is told), server (the JACK server to start, if any) and
# launcher (what the program is started under), and choice (jack, pipewire, card, dummy).
choose() {
  pipewire=0
  choice=""
  line=""
  server=()
  launcher=()
  if jack_lsp >/dev/null 2>&1; then
    choice=jack
    line="Er draait al een JACK-server: Vorn Playout speelt af via die server."
  elif pipewire_running && pipewire=1 && have pw-jack && pipewire_has_sink; then
    choice=pipewire
    line="PipeWire draait: Vorn Playout start onder pw-jack en speelt af via PipeWire op de geluidsuitgang van het bureaublad."
    launcher=(pw-jack)
  else
    reasons=()
    if [ "$pipewire" -eq 1 ] && ! have pw-jack; then
      reasons+=("PipeWire draait, maar pw-jack ontbreekt (pakket pipewire-jack)")
    elif [ "$pipewire" -eq 1 ]; then
      reasons+=("PipeWire draait, maar heeft geen geluidsuitgang")
    fi
    if find_playback_card; then
      problem=$(card_problem)
      if [ -z "$problem" ]; then
        choice=card
        [ ${#reasons[@]} -gt 0 ] || reasons+=("Geen JACK-server en geen PipeWire")
        line="${reasons[0]}: JACK wordt gestart op geluidskaart $card ($card_name) en stopt als Vorn Playout stopt."
        server=(jackd -d alsa -d "$card" -r 48000 -p 256)
      else
        choice=dummy
        reasons+=("geluidskaart $card ($card_name) is $problem")
      fi
    else
      choice=dummy
      if [ ${#reasons[@]} -gt 0 ]; then reasons+=("er is geen geluidskaart"); else reasons+=("Geen JACK-server, geen PipeWire en geen geluidskaart"); fi
    fi
    if [ "$choice" = dummy ]; then
      reason="${reasons[0]}"
      [ ${#reasons[@]} -lt 2 ] || reason="$reason en ${reasons[1]}"
      reason="${reason^}"
      line="$reason: $nothing_heard"
      server=("${dummy_server[@]}")
    fi
  fi
}

if [ "$dry_run" -eq 1 ]; then
  show "${install[@]}"
  show "${configure[@]}"
  show "${build[@]}"
  choose
  echo "$line"
  [ ${#server[@]} -eq 0 ] || show "${server[@]}"
  show "${launcher[@]}" "$program" "$@"
  exit 0
fi

"${install[@]}"
"${configure[@]}"
"${build[@]}"
# Chosen after the install, which may just have brought pw-jack.
choose

jack_pid=""
app_pid=""
stop_all() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
  [ -z "$jack_pid" ] || kill "$jack_pid" 2>/dev/null || true
  [ -n "$jack_pid" ] && wait "$jack_pid" 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# Starts the server in the background and waits until it answers (at most 10 s);
# false when it ended or did not answer.
start_server() {
  "$@" >"$jack_log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && return 0
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
  jack_pid=""
  return 1
}

echo "$line"
jack_log=build/release/jackd.log
if [ ${#server[@]} -gt 0 ] && ! start_server "${server[@]}"; then
  if [ "$choice" = card ]; then
    # The card was taken between the test and the start, or the driver refused it.
    echo "JACK start niet op geluidskaart $card ($card_name), zie $jack_log: $nothing_heard"
    jack_log=/dev/null
    start_server "${dummy_server[@]}" || true
  fi
fi

# In the background so that a signal to this script reaches the program and the server.
"${launcher[@]}" "$program" "$@" &
app_pid=$!
wait "$app_pid" || status=$?
app_pid=""
exit "${status:-0}"
