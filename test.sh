#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests and fuzz targets under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), then the benchmarks in an optimised build.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

scripts/deps.sh

jobs=$(nproc)
export FUZZ_SECONDS=${FUZZ_SECONDS:-10}

echo "== Building the checked tree (clang, ASan + UBSan, fuzz targets)"
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1 -g" \
  -DPROJECT_SANITIZE=ON -DPROJECT_FUZZ=ON -DPROJECT_TESTS=ON >/dev/null
cmake --build build/check -j "$jobs"

echo "== Building the optimised tree (benchmarks)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPROJECT_BENCH=ON -DPROJECT_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"

bench_failed=0
if compgen -G "build/release/benchmarks/*" >/dev/null; then
  echo "== Benchmarks (figures only; time never fails the run)"
  for b in build/release/benchmarks/*; do
    [[ -x "$b" ]] || continue
    echo "-- $(basename "$b")"
    if ! (cd build/release && QT_QPA_PLATFORM=offscreen "$top/$b" --benchmark_min_time=0.05); then
      echo "benchmark $(basename "$b") crashed" >&2
      bench_failed=1
    fi
  done
fi
if [[ -x build/release/tools/mapbench/mapbench ]]; then
  echo "-- the map renderer against Mapnik"
  QT_QPA_PLATFORM=offscreen bench/mapnik_compare.py build/release/tools/mapbench/mapbench \
    build/release/mapdata/synthetic --passes 5 || bench_failed=1
fi

echo "== Tests and fuzz targets"
# Each test carries its own environment (sanitizer options, offscreen platform, private folders):
# plain `ctest --test-dir build/check` runs them as this does.
status=0
ctest --test-dir build/check -j "$jobs" --output-on-failure --timeout 600 || status=$?
exit $(( status != 0 || bench_failed != 0 ))
