#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Listing 10,000 recoverable files: VOK's ListRecoverable in a process of its own against
# trash-list over 10,000 trashed files, in one hyperfine run. Usage: bench/list_trash.sh [BUILD]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
lister="$build/bench_store_list"
[ -x "$lister" ] || { echo "list_trash.sh: build bench_store_list first" >&2; exit 1; }
command -v hyperfine >/dev/null && command -v trash-list >/dev/null || { echo "list_trash.sh: needs hyperfine and trash-cli" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vok-list-trash-XXXXXX")
trap 'rm -rf "$work"' EXIT
count=10000
mkdir -p "$work/vok/bin" "$work/config/vok" "$work/data/Trash/files" "$work/data/Trash/info"
python3 - "$work" "$count" <<'PY'
import os, sys
work, count = sys.argv[1], int(sys.argv[2])
with open(f"{work}/config/vok/VOK.INI", "w") as ini:
    ini.write(f"[VOK]\nSafeDelete=1\nVOKDirectory={work}/vok/bin/\n[RECOVER]\n")
    for i in range(count):
        name = f"RECOVERABLE-{i}.TXT"
        open(f"{work}/vok/bin/{name}", "w").close()
        ini.write(f"{name}=/home/ann/documents/\n")
        open(f"{work}/data/Trash/files/{name}", "w").close()
        with open(f"{work}/data/Trash/info/{name}.trashinfo", "w") as info:
            info.write(f"[Trash Info]\nPath=/home/ann/documents/{name}\nDeletionDate=2026-01-02T03:04:05\n")
PY

# Both listings must be whole before they are timed.
[ "$(XDG_CONFIG_HOME="$work/config" "$lister" list "$work/vok/bin" | wc -l)" -eq "$count" ]
[ "$(XDG_DATA_HOME="$work/data" trash-list | wc -l)" -eq "$count" ]

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" hyperfine --warmup 2 --min-runs 10 -N \
  --export-json "$work/result.json" \
  -n "vok ListRecoverable" "$lister list $work/vok/bin" \
  -n "trash-list" "trash-list"
python3 - "$work/result.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"trash-list / VOK listing of 10,000 files: {r['trash-list'] / r['vok ListRecoverable']:.1f} times")
PY
