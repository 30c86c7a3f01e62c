# What the scripts that run the program on a JACK dummy server of their own share.
# Sourced after setting $build: checks the program and the tools named, makes $work
# (removed at the end, with every process in $pids stopped).
#   source "$root/bench/program_run.sh" TOOL...
#   start_jack NAME      a server at 48 kHz, 256 frames, as the program's default
# The scripts read and print their numbers, and parse the tools' output, in the C locale
# whatever locale they run under (a Dutch one writes "0,338" and "Gemiddeld:"); the
# program itself is started with LC_ALL="$callers_lc_all", in the caller's locale.
callers_lc_all="${LC_ALL-}"
export LC_ALL=C
program="$build/src/App/vorn-playout"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
for tool in jackd "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (deps/debian-packages.txt)" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_jack() {
    export JACK_DEFAULT_SERVER="$1" JACK_NO_START_SERVER=1
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -P 8 -C 8 >"$work/jackd.log" 2>&1 &
    pids+=($!)
    sleep 1
}
