#!/usr/bin/env bash
# Builds the search index files from the public place data:
#   scripts/indexdata.sh WORKDIR MAPINDEX
# installs the npm packages named in scripts/indexdata/package.json into WORKDIR (never into the
# source tree), exports them as CSV into WORKDIR/csv and runs `MAPINDEX csv WORKDIR/csv WORKDIR/index`.
# Exits 3 when the packages cannot be installed.
set -euo pipefail
work=$1
mapindex=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/npmpackages.sh"
npm_packages "$here/indexdata" "$work" "index data" || exit 3
cd "$work"
node export.js csv
"$mapindex" csv csv index
