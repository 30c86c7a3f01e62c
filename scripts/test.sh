#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite twice: once in the
# normal build under a Dutch locale, once with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vorn-ccache}"
export CTEST_OUTPUT_ON_FAILURE=1
# JACK keeps a machine-wide table of its servers that keeps the entries of servers
# that were killed, and a metadata database whose lock a client killed while opening
# it holds for ever; with no server running it is safe to start afresh, and each
# run of the suite does.
fresh_jack_state() {
  if ! pgrep -x jackd >/dev/null; then
    rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_sem.* "/dev/shm/jack_db-$(id -u)" 2>/dev/null || true
  fi
}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
fresh_jack_state
(cd build/test && LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 ctest -j "$jobs" --output-on-failure)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BENCH=OFF
cmake --build build/asan -j "$jobs"
fresh_jack_state
(cd build/asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest -j "$jobs" --output-on-failure)
