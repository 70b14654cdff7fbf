#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the shipped sample data.
# Without a display it runs under Xvfb, saves a screenshot and prints its path.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPROJECT_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

# Everything the programs write goes to a private home for this run.
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$top/build/runhome/config}
export XDG_DATA_HOME=${XDG_DATA_HOME:-$top/build/runhome/data}
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$top/build/runhome/cache}
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

program=()
if [[ -x build/release/viewer/Quorix ]]; then
  program=(build/release/viewer/Quorix "$@")
elif [[ -x build/release/tools/showcase/showcase ]]; then
  echo "The viewer is not built yet; starting the platform showcase, which is what exists so far."
  program=(build/release/tools/showcase/showcase "$@")
else
  echo "The viewer is not built yet, and nothing with a window exists so far; the build above is all there is."
  exit 0
fi

if [[ -n "${DISPLAY:-}" ]]; then
  exec "${program[@]}"
fi

shot="$top/build/screenshot-$(date +%Y%m%d-%H%M%S).png"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill ${app:-} $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display "${program[@]}" &
app=$!
sleep "${RUN_SECONDS:-6}"
DISPLAY=$display import -window root "$shot"
echo "No display: ran under Xvfb; screenshot saved to $shot"
