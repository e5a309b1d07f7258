#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Listing a real trash: 10,000 items that trash-put trashed (infos and all), listed by the
# trash library in a process of its own (bench_trash_list list) against trash-list and
# gio trash --list, in one hyperfine run. Usage: bench/list_trash.sh [BUILD] [COUNT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
count=${2:-10000}
lister="$build/bench_trash_list"
[ -x "$lister" ] || { echo "list_trash.sh: build bench_trash_list first" >&2; exit 1; }
command -v hyperfine >/dev/null && command -v trash-list >/dev/null || { echo "list_trash.sh: needs hyperfine and trash-cli" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vok-list-trash-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/run" "$work/data"
chmod 700 "$work/run"
"$here/lib/prepare.sh" binned "$work" "$count" trash-put
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data

# Every listing must be whole before it is timed (other volumes' trashes may add lines).
[ "$("$lister" list | grep -c "^$work/src/f")" -eq "$count" ]
[ "$(trash-list | grep -c " $work/src/f")" -eq "$count" ]
commands=(-n "vok trash listing" "$lister list" -n "trash-list" "trash-list")
gio_daemon=/usr/libexec/gvfsd-trash
if command -v gio >/dev/null && command -v dbus-run-session >/dev/null && [ -x "$gio_daemon" ]; then
  [ "$(dbus-run-session -- gio trash --list 2>/dev/null | grep -c "	$work/src/f")" -eq "$count" ]
  commands+=(-n "gio trash --list" "dbus-run-session -- gio trash --list")
fi

hyperfine --warmup 2 --min-runs 10 -N --export-json "$work/result.json" "${commands[@]}"
python3 - "$work/result.json" "$count" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
vok = r["vok trash listing"]
for peer in ("trash-list", "gio trash --list"):
    if peer in r:
        print(f"vok trash listing / {peer} of {int(sys.argv[2]):,} trash-put items: {vok / r[peer]:.3f} (goal: at most 0.2)")
PY
