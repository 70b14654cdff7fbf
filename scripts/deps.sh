#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the run command use.
# As root, missing packages are installed with apt-get; otherwise they are named and we stop.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  gpsd gpsd-clients gpsbabel geographiclib-tools socat unzip zip 7zip bzip2
  libxml2-utils chromium imagemagick netpbm poppler-utils xvfb xauth x11-apps python3 locales tzdata
  nodejs npm libboost-dev
  xdg-utils binutils
  cups cups-client cups-filters libcups2-dev
)

# Tried but not required: the benchmark script bench/mapnik_compare.py compares the renderer with
# Mapnik when python3-mapnik is there and skips the comparison otherwise.
optional=(python3-mapnik)

# A package whose command is already there counts as present (a Node.js build that bundles npm
# conflicts with Debian's npm package).
declare -A provides=([nodejs]=node [npm]=npm)

missing=()
for p in "${packages[@]}"; do
  if [[ -n "${provides[$p]:-}" ]] && command -v "${provides[$p]}" >/dev/null 2>&1; then continue; fi
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

ensure_locale() {
  # Tests check that numbers keep their "." under a comma-decimal locale.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$'; then
    if [[ $(id -u) -ne 0 ]]; then
      echo "The locale de_DE.UTF-8 is missing: as root, run localedef -i de_DE -f UTF-8 de_DE.UTF-8" >&2
      exit 1
    fi
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

try_optional() {
  local want=()
  for p in "${optional[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || want+=("$p")
  done
  ((${#want[@]} == 0)) && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Optional packages not installed (their checks are skipped): ${want[*]}" >&2
    return 0
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${want[@]}" >/dev/null 2>&1 ||
    (apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq --no-install-recommends "${want[@]}" >/dev/null 2>&1) ||
    echo "Optional packages unavailable (their checks are skipped): ${want[*]}" >&2
  return 0
}

if ((${#missing[@]} == 0)); then
  ensure_locale
  try_optional
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_locale
try_optional
