#!/bin/bash
# One full analysis pass of a file (vorn_analysis_pass_run) beside ffmpeg's ebur128
# pass on the same file, as whole processes A B A B: medians of wall time, CPU time and
# peak resident memory over N pairs.
#   bench/analysis_pass.sh BUILD_DIR FILE [PAIRS]
set -euo pipefail
# Numbers read, sorted and printed with a decimal point, whatever locale the script runs under.
export LC_ALL=C
build=$1 file=$2 pairs=${3:-7}
ours=("$build/bench/vorn_analysis_pass_run" "$file")
theirs=(ffmpeg -v error -nostats -i "$file" -af ebur128 -f null -)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
run() { # label command…
    local label=$1
    shift
    /usr/bin/time -f "$label %e %U %S %M" -a -o "$results" "$@" >/dev/null 2>&1
}
for ((i = 0; i < pairs; i++)); do
    run ours "${ours[@]}"
    run ffmpeg "${theirs[@]}"
done
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
for label in ours ffmpeg; do
    wall=$(awk -v l=$label '$1 == l {print $2}' "$results" | median)
    cpu=$(awk -v l=$label '$1 == l {print $3 + $4}' "$results" | median)
    rss=$(awk -v l=$label '$1 == l {print $5 / 1024}' "$results" | median)
    printf '%-7s wall %.3f s  cpu %.3f s  peak %.1f MiB\n' "$label" "$wall" "$cpu" "$rss"
    eval "${label}_wall=$wall ${label}_cpu=$cpu"
done
awk -v a="$ours_wall" -v b="$ffmpeg_wall" -v c="$ours_cpu" -v d="$ffmpeg_cpu" \
    'BEGIN {printf "ratio   wall %.2f×  cpu %.2f×\n", a / b, c / d}'
