#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A 256 MiB file moved across file systems by VOK's MoveFileTo and by mv, one hyperfine run
# per direction: onto /dev/shm (memory: VOK's flush costs nothing there), and from /dev/shm
# onto the disk of the build tree (VOK flushes the copy to disk, mv does not).
# Usage: bench/move_across.sh [BUILD]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
mover="$build/bench_store_move"
[ -x "$mover" ] || { echo "move_across.sh: build bench_store_move first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "move_across.sh: needs hyperfine" >&2; exit 1; }

disk=$(mktemp -d "$build/vok-move-bench-XXXXXX")
shm=$(mktemp -d /dev/shm/vok-move-bench-XXXXXX)
trap 'rm -rf "$disk" "$shm"' EXIT
if [ "$(stat -c %d "$disk")" = "$(stat -c %d "$shm")" ]; then
  echo "move_across.sh: $build and /dev/shm are one file system; nothing to measure" >&2
  exit 1
fi
head -c 256M /dev/urandom > "$shm/master"

# from to label
run() {
  local from=$1 to=$2 label=$3
  [ "$from" = "$shm" ] || cp "$shm/master" "$from/master"
  hyperfine --warmup 1 --runs 15 -N --export-json "$shm/$label.json" \
    --prepare "sh -c 'rm -f $to/moved && cp $from/master $from/source && sync'" \
    -n "vok $label" "$mover move $from/source $to/moved" \
    -n "mv $label" "mv $from/source $to/moved"
  cmp -s "$shm/master" "$to/moved" || { echo "move_across.sh: the moved file differs" >&2; exit 1; }
  python3 - "$shm/$label.json" "$label" <<'PY'
import json, sys
r = {x["command"].split()[0]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"VOK/mv {sys.argv[2]}: {r['vok'] / r['mv']:.2f}")
PY
}

run "$disk" "$shm" "onto-shm"
rm -f "$disk/master" "$shm/moved" "$shm/source"
run "$shm" "$disk" "onto-disk"
