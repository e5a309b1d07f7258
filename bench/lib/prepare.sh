#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts one benchmark tree into the state a timed run starts from; hyperfine calls it before
# every run, so each run finds the same files and the same VOK.INI.
#
#   prepare.sh files  TREE N          N fresh files f1..fN in TREE/src, every bin empty
#   prepare.sh bare   TREE N          only N fresh files in TREE/src and an empty TREE/moved
#   prepare.sh binned TREE N vok      N files in VOK's recover directory, each in [RECOVER]
#   prepare.sh binned TREE N trash    N files in the freedesktop trash, each with its .trashinfo
#   prepare.sh binned TREE N plain    N files in TREE/bin and nothing else
#   prepare.sh big    TREE SOURCE     a copy of the file SOURCE beside it as "big", bins empty
#   prepare.sh master DIR N           a folder DIR of N small files in ten subfolders, made once
#   prepare.sh folder TREE MASTER AT  a copy of MASTER as AT/folder, bins empty, TREE flushed
#   prepare.sh master-kept DIR N      the same as master, every file and folder with an ACL and
#                                     a user attribute
#   prepare.sh sparse-master FILE MIB a sparse file of MIB MiB holding 8 KiB, made once
#   prepare.sh sparse TREE SOURCE     a copy of SOURCE, holes kept, beside it as "image", bins empty
#
# A tree holds home, config (XDG_CONFIG_HOME), run (XDG_RUNTIME_DIR), data (XDG_DATA_HOME),
# src (where files are dropped from and recovered to), bin (VOK's recover directory) and
# moved (where mv puts them).
set -euo pipefail

mode=$1 tree=$2

reset_tree() {
  rm -rf "$tree/src" "$tree/bin" "$tree/moved" "$tree/data/Trash" "$tree/config/vok"
  mkdir -p "$tree/src" "$tree/bin" "$tree/moved" "$tree/data" "$tree/config/vok" "$tree/home" "$tree/run"
  chmod 700 "$tree/run"
}

# VOK.INI asking nothing; with a count, a [RECOVER] entry f1..fN, each from src.
write_ini() {
  local count=${1:-0}
  awk -v bin="$tree/bin/" -v src="$tree/src/" -v n="$count" 'BEGIN {
    print "[VOK]"; print "SafeDelete=1"; print "WarnDelete=0"; print "WarnRecover=0"; print "WarnEmpty=0"
    print "VOKDirectory=" bin
    if (n > 0) print "[RECOVER]"
    for (i = 1; i <= n; i++) print "f" i "=" src
  }' > "$tree/config/vok/VOK.INI"
}

# N empty files f1..fN in directory.
make_files() {
  local directory=$1 count=$2
  (cd "$directory" && seq -f 'f%.0f' 1 "$count" | xargs touch)
}

# The freedesktop trash as trash-put leaves it: files/NAME and info/NAME.trashinfo.
make_trash() {
  local count=$1 trash=$tree/data/Trash
  mkdir -p "$trash/files" "$trash/info"
  make_files "$trash/files" "$count"
  awk -v info="$trash/info/" -v src="$tree/src/" -v n="$count" 'BEGIN {
    for (i = 1; i <= n; i++) {
      f = info "f" i ".trashinfo"
      printf "[Trash Info]\nPath=%sf%d\nDeletionDate=2026-01-01T12:00:00\n", src, i > f
      close(f)
    }
  }'
}

case $mode in
  bare)
    rm -rf "$tree/src" "$tree/moved"
    mkdir -p "$tree/src" "$tree/moved"
    make_files "$tree/src" "$3"
    ;;
  files)
    reset_tree
    write_ini
    make_files "$tree/src" "$3"
    ;;
  binned)
    reset_tree
    case $4 in
      vok) write_ini "$3"; make_files "$tree/bin" "$3" ;;
      trash) write_ini; make_trash "$3" ;;
      plain) write_ini; make_files "$tree/bin" "$3" ;;
      *) echo "prepare.sh: unknown kind $4" >&2; exit 2 ;;
    esac
    ;;
  master)
    # Named by mode, tree and count like the others: here tree is the folder to fill.
    rm -rf "$tree"
    mkdir -p "$tree"
    (cd "$tree" && seq -f 'd%.0f' 0 9 | xargs mkdir &&
      awk -v n="$3" 'BEGIN { for (i = 1; i <= n; i++) { f = "d" (i % 10) "/f" i; printf "%0200d\n", i > f; close(f) } }')
    ;;
  master-kept)
    "$0" master "$tree" "$3"
    setfacl -R -m u:65534:r,g::r "$tree"
    python3 - "$tree" <<'PY'
import os, sys
for top, folders, files in os.walk(sys.argv[1]):
    for name in folders + files:
        os.setxattr(os.path.join(top, name), "user.note", name.encode())
PY
    ;;
  sparse-master)
    rm -f "$tree"
    truncate -s "${3}M" "$tree"
    printf '%4096s' start | dd of="$tree" conv=notrunc status=none
    printf '%4096s' middle | dd of="$tree" bs=1M seek=$(($3 / 2)) conv=notrunc status=none
    ;;
  sparse)
    reset_tree
    write_ini
    rm -f "$(dirname "$3")/image"
    cp --sparse=always "$3" "$(dirname "$3")/image"
    sync -f "$tree"
    ;;
  folder)
    reset_tree
    write_ini
    rm -rf "$4/folder"
    cp -a "$3" "$4/folder"
    # The timed run flushes its copy to disk: it must not pay for what this script wrote.
    sync -f "$tree"
    ;;
  big)
    reset_tree
    write_ini
    source=$3
    rm -f "$(dirname "$source")/big"
    cp --sparse=never "$source" "$(dirname "$source")/big"
    # The last run's copy, unflushed by mv or cp, must not be written back during this one.
    sync -f "$tree"
    ;;
  *)
    echo "prepare.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
