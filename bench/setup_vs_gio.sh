#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A run that shows nothing must not pay for Qt: `vok /setup` against `gio trash` of one file,
# whole processes, one hyperfine run. Usage: bench/setup_vs_gio.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/lib/private_home.sh" setup
printf '[VOK]\nVOKDirectory=%s/bin/\n' "$work" > "$XDG_CONFIG_HOME/vok/VOK.INI"

hyperfine -N --warmup 20 --min-runs 200 --export-csv "$work/r.csv" \
  --prepare "touch $work/src/one" \
  -n "vok /setup" "$build/vok /setup" \
  -n "gio trash" "gio trash $work/src/one"

awk -F, 'NR == 2 { vok = $2 } NR == 3 { gio = $2 }
  END { printf "ratio vok /setup / gio trash (mean): %.3f (goal: at most 0.5)\n", vok / gio }' "$work/r.csv"
