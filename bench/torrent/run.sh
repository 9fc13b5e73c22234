#!/usr/bin/env bash
# bench/torrent/run.sh [rounds]: builds nothing; times out/x86_64/maketorrent.exe
# (or $MAKETORRENT) against mktorrent, transmission-create and libtorrent.
# Data (2 GiB + 160 MB) is made once under out/bench-torrent/ (or $BENCH_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec "$root/scripts/with-test-env.sh" "$root/out/bench-torrent/env" /usr/bin/python3 "$root/bench/torrent/bench.py" "$@"
