#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A drop run of one file on one file system against `gio trash` and `mv` of the same file,
# whole processes, one hyperfine run. Usage: bench/drop_one.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/lib/private_home.sh" one
mkdir -p "$work/moved"
settings="[VOK]\nWarnDelete=0\nVOKDirectory=$work/bin/\n"

# Each run starts from the same state: the file in place, VOK.INI as configured, the bins empty.
hyperfine -N --warmup 20 --min-runs 200 --export-csv "$work/r.csv" \
  -n "vok FILE" --prepare "sh -c 'printf \"$settings\" > $ini; rm -f $work/bin/*; touch $work/src/one.txt'" \
  "$build/vok $work/src/one.txt" \
  -n "gio trash FILE" --prepare "sh -c 'rm -rf $XDG_DATA_HOME/Trash; touch $work/src/one.txt'" \
  "gio trash $work/src/one.txt" \
  -n "mv FILE" --prepare "sh -c 'rm -f $work/moved/*; touch $work/src/one.txt'" \
  "mv $work/src/one.txt $work/moved/"

awk -F, 'NR == 2 { vok = $2 } NR == 3 { gio = $2 } NR == 4 { mv = $2 }
  END { printf "ratio vok/gio (mean): %.3f (goal: at most 0.5); vok/mv: %.3f\n", vok / gio, vok / mv }' "$work/r.csv"
