#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A drop run of many files in one run against `gio trash` and `trash-put` of the same files,
# then how a drop run's cost grows from 100 to 1,000 to 10,000 files.
# Usage: bench/drop_many.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/lib/private_home.sh" many

# make-files N: N fresh files named f1..fN in src, a configured VOK.INI, empty bins.
cat > "$work/make-files" <<SCRIPT
#!/bin/sh
rm -rf "$work/src" "$work/bin" "$XDG_DATA_HOME/Trash"
mkdir -p "$work/src" "$work/bin"
chmod 700 "$work/bin"
printf '[VOK]\nWarnDelete=0\nVOKDirectory=$work/bin/\n' > "$ini"
cd "$work/src" && seq -f 'f%.0f' 1 "\$1" | xargs touch
SCRIPT
chmod +x "$work/make-files"

echo "== 1,000 files in one run"
hyperfine --warmup 2 --min-runs 10 --export-csv "$work/peers.csv" --prepare "$work/make-files 1000" \
  -n "vok 1000" "$build/vok $work/src/*" \
  -n "gio trash 1000" "gio trash $work/src/*" \
  -n "trash-put 1000" "trash-put $work/src/*"
awk -F, 'NR == 2 { vok = $2 } NR == 3 { gio = $2 } NR == 4 { tp = $2 }
  END { printf "ratio vok/gio (mean): %.3f (goal: at most 2); vok/trash-put: %.3f (goal: at most 0.5)\n", vok / gio, vok / tp }' \
  "$work/peers.csv"

echo "== growth: 100, 1,000 and 10,000 files"
hyperfine --warmup 1 --min-runs 5 --export-csv "$work/growth.csv" \
  -n "vok 100" --prepare "$work/make-files 100" "$build/vok $work/src/*" \
  -n "vok 1000" --prepare "$work/make-files 1000" "$build/vok $work/src/*" \
  -n "vok 10000" --prepare "$work/make-files 10000" "$build/vok $work/src/*"
awk -F, 'NR == 2 { a = $2 } NR == 3 { b = $2 } NR == 4 { c = $2 }
  END { printf "per file: %.1f us at 100, %.1f us at 1000, %.1f us at 10000; 10000/1000 = %.2f, 1000/100 = %.2f (10 is linear)\n",
        a / 100 * 1e6, b / 1000 * 1e6, c / 10000 * 1e6, c / b, b / a }' "$work/growth.csv"
