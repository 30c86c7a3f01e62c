#!/usr/bin/env bash
# Table test of the choice scripts/run.sh makes between a running JACK server, PipeWire,
# an ALSA card and the dummy driver. Each case runs the script with --dry-run on a PATH
# whose jack_lsp, pw-cli, pw-jack, aplay and jackd are stand-ins that answer as the case
# needs, and compares what it prints line by line. The stand-ins for the programs that
# start or install something note every call, so a dry run that starts anything fails.
# Usage: run_choice_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$(cd "${1:?source folder}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-run-choice.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Everything on the PATH, but none of the real sound tools or installers.
base="$work/base"
mkdir -p "$base"
IFS=: read -ra path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
  [ -d "$dir" ] && ln -s "$dir"/* "$base"/ 2>/dev/null
done
for name in jack_lsp jackd pw-cli pw-jack aplay pipewire cmake apt-get sudo dpkg-query; do rm -f "$base/$name"; done

passed=0
failed=0
program=build/release/src/App/vorn-playout
# What every dry run prints first: the install and the build it would run.
prelude="bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build/release --target vorn-playout"
jackd_card() { echo "jackd -d alsa -d $1 -r 48000 -p 256"; }
jackd_dummy="jackd --no-realtime -d dummy -r 48000 -P 8 -C 8"
nothing_heard="JACK wordt gestart met het dummy-stuurprogramma; er is niets te horen."
card_list="card 0: PCH [HDA Intel PCH], device 0: ALC3246 Analog [ALC3246 Analog]
  Subdevices: 1/1
  Subdevice #0: subdevice #0"

# Sets up a fresh case folder: bin/ for stand-ins, run/ as XDG_RUNTIME_DIR, asound/ as
# the kernel's sound card folder (empty: no cards).
new_case() {
  case_dir="$work/case$((passed + failed))"
  mkdir -p "$case_dir/bin" "$case_dir/run" "$case_dir/asound"
  chmod 700 "$case_dir/run"
  : >"$case_dir/started"
  for name in jackd pw-jack cmake apt-get sudo dpkg-query; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/started"\n' "$name" "$case_dir" >"$case_dir/bin/$name"
    chmod +x "$case_dir/bin/$name"
  done
}
standin() { # NAME BODY: a stand-in program running the shell code BODY
  printf '#!/bin/sh\n%s\n' "$2" >"$case_dir/bin/$1"
  chmod +x "$case_dir/bin/$1"
}
jack_answers() { standin jack_lsp "${1:-exit 0}"; }
# pw-cli as a desktop's PipeWire answers it: the daemon, and nodes with one sink (or none).
pipewire_answers() {
  standin pw-cli "[ -n \"\$XDG_RUNTIME_DIR\" ] || exit 1
[ \"\$1 \$2\" = 'info 0' ] && { echo '	id: 0'; exit 0; }
[ \"\$1 \$2\" = 'ls Node' ] || exit 1
echo '	id 27, type PipeWire:Interface:Node/3'
echo ' 		node.name = \"Dummy-Driver\"'
[ \"${1:-sink}\" = sink ] || exit 0
echo '	id 46, type PipeWire:Interface:Node/3'
echo ' 		node.name = \"alsa_output.pci-0000_00_1f.3.analog-stereo\"'
echo ' 		media.class = \"Audio/Sink\"'"
}
pipewire_silent() { standin pw-cli 'exit 1'; }
no_pw_jack() { rm -f "$case_dir/bin/pw-jack"; }
pipewire_socket() {
  perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 1) or die "$!\n"' \
    "$case_dir/run/pipewire-0"
}
# aplay -l prints LIST; opening a device notes its name and fails with ERROR when given.
aplay_answers() {
  printf '%s\n' "$1" >"$case_dir/aplay-list"
  standin aplay "if [ \"\$1\" = -l ]; then cat '$case_dir/aplay-list'; exit 0; fi
while [ \$# -gt 0 ]; do [ \"\$1\" = -D ] && echo \"\$2\" >'$case_dir/opened'; shift; done
${2:+echo 'aplay: main:831: audio open error: $2' >&2; exit 1}
exit 0"
}
proc_card() { # NUMBER NAME STREAM-DIR STATUS: one card in the kernel's folder
  printf '%2s [%-15s]: HDA-Intel - %s\n                      %s at 0xf7f10000 irq 30\n' "$1" "${2%% *}" "$2" "$2" \
    >>"$case_dir/asound/cards"
  mkdir -p "$case_dir/asound/card$1/$3/sub0"
  printf '%s\n' "$4" >"$case_dir/asound/card$1/$3/sub0/status"
}

# expect NAME EXPECTED-OUTPUT [ARGUMENTS…]: runs the dry run and compares.
expect() {
  local name=$1 expected=$2 output status problems=()
  shift 2
  output=$(cd "$work" && env PATH="$case_dir/bin:$base" XDG_RUNTIME_DIR="$case_dir/run" \
    VORN_PROC_ASOUND="$case_dir/asound" LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 \
    bash "$source_dir/scripts/run.sh" --dry-run "$@" 2>&1)
  status=$?
  [ "$status" -eq 0 ] || problems+=("exit status $status")
  expected="$prelude
$expected"
  [ "$output" = "$expected" ] || problems+=("printed:
$output
expected:
$expected")
  [ ! -s "$case_dir/started" ] || problems+=("started: $(cat "$case_dir/started")")
  if [ -n "${expected_open:-}" ] && [ "$(cat "$case_dir/opened" 2>/dev/null)" != "$expected_open" ]; then
    problems+=("opened '$(cat "$case_dir/opened" 2>/dev/null)' instead of '$expected_open'")
  fi
  expected_open=""
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '     %s\n' "${problems[@]}"
  fi
}

new_case; jack_answers; pipewire_answers; aplay_answers "$card_list"
expect "JACK-server draait (gaat voor PipeWire en kaart)" \
  "Er draait al een JACK-server: Vorn Playout speelt af via die server.
$program"

new_case; jack_answers; expect "argumenten gaan door naar het programma" \
  "Er draait al een JACK-server: Vorn Playout speelt af via die server.
$program --safe 'twee woorden'" --safe "twee woorden"

new_case; jack_answers 'exit 1'; pipewire_answers; aplay_answers "$card_list"
expect "PipeWire antwoordt, pw-jack aanwezig" \
  "PipeWire draait: Vorn Playout start onder pw-jack en speelt af via PipeWire op de geluidsuitgang van het bureaublad.
pw-jack $program"

new_case; pipewire_answers nosink; aplay_answers "$card_list"
expect "PipeWire zonder geluidsuitgang (geen sessiebeheer): de kaart" \
  "PipeWire draait, maar heeft geen geluidsuitgang: JACK wordt gestart op geluidskaart hw:0 (HDA Intel PCH) en stopt als Vorn Playout stopt.
$(jackd_card hw:0)
$program"

new_case; pipewire_socket; aplay_answers "$card_list"
expect "PipeWire-socket zonder pw-cli" \
  "PipeWire draait: Vorn Playout start onder pw-jack en speelt af via PipeWire op de geluidsuitgang van het bureaublad.
pw-jack $program"

new_case; pipewire_socket; pipewire_silent; aplay_answers "$card_list"; expected_open=hw:0
expect "achtergebleven socket, PipeWire antwoordt niet: de kaart" \
  "Geen JACK-server en geen PipeWire: JACK wordt gestart op geluidskaart hw:0 (HDA Intel PCH) en stopt als Vorn Playout stopt.
$(jackd_card hw:0)
$program"

new_case; pipewire_answers; no_pw_jack; aplay_answers "$card_list"
expect "PipeWire zonder pw-jack, kaart vrij" \
  "PipeWire draait, maar pw-jack ontbreekt (pakket pipewire-jack): JACK wordt gestart op geluidskaart hw:0 (HDA Intel PCH) en stopt als Vorn Playout stopt.
$(jackd_card hw:0)
$program"

new_case; pipewire_answers; no_pw_jack; aplay_answers "$card_list" "Device or resource busy"
expect "PipeWire zonder pw-jack, kaart bezet" \
  "PipeWire draait, maar pw-jack ontbreekt (pakket pipewire-jack) en geluidskaart hw:0 (HDA Intel PCH) is bezet door een ander programma: $nothing_heard
$jackd_dummy
$program"

new_case; pipewire_answers; no_pw_jack; aplay_answers ""
expect "PipeWire zonder pw-jack, geen kaart" \
  "PipeWire draait, maar pw-jack ontbreekt (pakket pipewire-jack) en er is geen geluidskaart: $nothing_heard
$jackd_dummy
$program"

new_case; pipewire_silent; aplay_answers "card 1: Generic [HD-Audio Generic], device 0: ALC887 Analog [ALC887 Analog]
  Subdevices: 1/1
card 2: USB [USB Audio CODEC], device 0: USB Audio [USB Audio]"
expected_open=hw:1
expect "eerste kaart met weergave, niet nummer 0" \
  "Geen JACK-server en geen PipeWire: JACK wordt gestart op geluidskaart hw:1 (HD-Audio Generic) en stopt als Vorn Playout stopt.
$(jackd_card hw:1)
$program"

new_case; aplay_answers "card 0: HDMI [HDA ATI HDMI], device 3: HDMI 0 [HDMI 0]"
expect "kaart waarvan het eerste weergaveapparaat 3 is" \
  "Geen JACK-server en geen PipeWire: JACK wordt gestart op geluidskaart hw:0,3 (HDA ATI HDMI) en stopt als Vorn Playout stopt.
$(jackd_card hw:0,3)
$program"

new_case; aplay_answers "$card_list" "Device or resource busy"; expected_open=hw:0
expect "kaart bezet" \
  "Geluidskaart hw:0 (HDA Intel PCH) is bezet door een ander programma: $nothing_heard
$jackd_dummy
$program"

new_case; aplay_answers "$card_list" "Permission denied"
expect "kaart zonder toegang" \
  "Geluidskaart hw:0 (HDA Intel PCH) is niet te openen (Permission denied): $nothing_heard
$jackd_dummy
$program"

new_case; aplay_answers ""
expect "geen kaart (server, CI)" \
  "Geen JACK-server, geen PipeWire en geen geluidskaart: $nothing_heard
$jackd_dummy
$program"

new_case; proc_card 0 "HDA Intel PCH" pcm0p closed
expect "zonder aplay: kaart uit de kernelmap" \
  "Geen JACK-server en geen PipeWire: JACK wordt gestart op geluidskaart hw:0 (HDA Intel PCH) en stopt als Vorn Playout stopt.
$(jackd_card hw:0)
$program"

new_case; proc_card 0 "USB Microphone" pcm0c closed; proc_card 1 "HDA Intel PCH" pcm0p "state: RUNNING"
expect "zonder aplay: alleen-opnamekaart overgeslagen, weergavekaart bezet" \
  "Geluidskaart hw:1 (HDA Intel PCH) is bezet door een ander programma: $nothing_heard
$jackd_dummy
$program"

new_case; echo "--- no soundcards ---" >"$case_dir/asound/cards"
expect "zonder aplay: geen kaarten" \
  "Geen JACK-server, geen PipeWire en geen geluidskaart: $nothing_heard
$jackd_dummy
$program"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
