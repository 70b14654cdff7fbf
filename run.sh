#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the sample recording (made by the build).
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

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$top/build/runhome/run}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The map control registers itself once its library is built (the registration names the
# library's absolute path); without it the viewer says that it cannot show the map.
control=$(find build/release -name 'libGeodrel40.so' -print -quit)
if [[ -n "$control" ]]; then
  build/release/tools/regserver/regserver "$top/$control" >/dev/null
else
  echo "The map control Geodrel40 is not built yet: the viewer will say that it cannot show the map."
fi
# The map control takes the settings of a user who has none yet from its start-up data folder:
# there, the sample's (its search dialogs go to 1 mile per inch, where West Oakland's streets show).
sample_config=build/release/sampledata/map/data/Geodrel40.cfg
if [[ ! -e "$XDG_DATA_HOME/Geodrel40/Geodrel40.cfg" && -f "$sample_config" ]]; then
  mkdir -p "$XDG_DATA_HOME/Geodrel40" && cp "$sample_config" "$XDG_DATA_HOME/Geodrel40/"
fi
# The sample's machine settings name its map data, as an installation names the map data path.
export XDG_CONFIG_DIRS="$top/build/release/sampledata/machine${XDG_CONFIG_DIRS:+:$XDG_CONFIG_DIRS}"
program=(build/release/viewer/Quorix)
if (($# == 0)); then
  program+=("$top/build/release/sampledata/sample.qrv")
else
  program+=("$@")
fi

if [[ -n "${DISPLAY:-}" ]]; then
  exec "${program[@]}"
fi

# Nobody is at the screen: the open-action choice takes its preset (the street map).
export QUORIX_ACCEPT_ACTION=1
shot="$top/build/screenshot-$(date +%Y%m%d-%H%M%S).png"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill ${app:-} $xvfb 2>/dev/null || true' EXIT
sleep 1
# On the virtual screen itself, whatever platform the calling shell asked Qt for.
DISPLAY=$display QT_QPA_PLATFORM=xcb "${program[@]}" &
app=$!
sleep "${RUN_SECONDS:-6}"
DISPLAY=$display import -window root "$shot"
echo "No display: ran under Xvfb; screenshot saved to $shot"
