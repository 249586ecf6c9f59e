#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in a build folder of their own and runs each
# for SECONDS (default 10) on a copy of its seed corpus in tests/fuzz/corpus. New inputs
# the fuzzer finds stay in the build folder; a crash leaves its input there too and
# ends this script with a failure.
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-10}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${2:-"$source_dir/build/fuzz"}

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMEVRO_BUILD_FUZZ=ON -DMEVRO_BUILD_GUI=OFF -DMEVRO_BUILD_TESTS=OFF -DMEVRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j2 >"$build_dir/build.log" 2>&1 || { tail -n 40 "$build_dir/build.log" >&2; exit 1; }

status=0
for seeds in "$source_dir"/tests/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target="$build_dir/tests/fuzz/$name"
  work="$build_dir/corpus/$name"
  mkdir -p "$work" "$build_dir/crashes"
  echo "$name: ${seconds} s"
  if ! "$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -artifact_prefix="$build_dir/crashes/$name-" -print_final_stats=0 >"$build_dir/$name.log" 2>&1; then
    echo "$name failed; input and log in $build_dir/crashes and $build_dir/$name.log" >&2
    tail -n 30 "$build_dir/$name.log" >&2
    status=1
  fi
done
exit $status
