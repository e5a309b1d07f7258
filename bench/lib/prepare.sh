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
#   prepare.sh binned TREE N trash-put  N files trashed from TREE/src by trash-put itself: the
#                                     home trash as the peer leaves it, infos and all, and
#                                     VOK.INI naming its files/ folder as the recover directory
#   prepare.sh far-trash TREE VOLUME  VOLUME/src/big back from VOLUME's trash, every trash empty
#   prepare.sh big    TREE SOURCE     a copy of the file SOURCE beside it as "big", bins empty
#   prepare.sh master DIR N           a folder DIR of N small files in ten subfolders, made once
#   prepare.sh folder TREE MASTER AT  a copy of MASTER as AT/folder, bins empty, TREE flushed
#   prepare.sh trashed TREE N         N files put in the desktop's Trash by trash-put; VOK.INI
#                                     names its files/ folder as the recover directory
#   prepare.sh again  TREE NAME       NAME, recovered by the last run, back in VOK's recover
#                                     directory with its entry (the rest as that run left it)
#   prepare.sh late   TREE N          as binned TREE N vok, and src/late to be dropped meanwhile
#   prepare.sh limited TREE N set|none  as late TREE N, with KeepDays and KeepMegabytes set far
#                                     above what the files take (set) or not at all (none); its
#                                     VOK.INI kept beside it for undrop
#   prepare.sh undrop TREE VOK        the last run's drop of src/late taken back (the file back in
#                                     src, VOK.INI as limited made it), then VOK --status looks at
#                                     every item, as the last drop run's own look would have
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

# VOK.INI asking nothing; with a count, a [RECOVER] entry f1..fN, each from src. The recover
# directory is TREE/bin unless a second argument names another.
write_ini() {
  local count=${1:-0} directory=${2:-$tree/bin/}
  awk -v bin="$directory" -v src="$tree/src/" -v n="$count" 'BEGIN {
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

# N files f1..fN made in src and trashed by trash-put, a few thousand names per process.
trash_put_files() {
  local count=$1
  make_files "$tree/src" "$count"
  (cd "$tree/src" && seq -f "$tree/src/f%.0f" 1 "$count" |
    XDG_DATA_HOME="$tree/data" xargs -d '\n' -n 2000 trash-put)
  [ "$(find "$tree/data/Trash/info" -name '*.trashinfo' | wc -l)" -eq "$count" ] ||
    { echo "prepare.sh: trash-put left fewer than $count items" >&2; exit 1; }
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
      trash-put) write_ini 0 "$tree/data/Trash/files/"; trash_put_files "$3" ;;
      *) echo "prepare.sh: unknown kind $4" >&2; exit 2 ;;
    esac
    ;;
  far-trash)
    # The big file goes back from whichever trash the last run left it in (VOK's or gio's
    # rename put it in the volume's), and every trash is emptied.
    far=$3/.Trash-$(id -u)
    if [ -e "$far/files/big" ]; then mv "$far/files/big" "$3/src/big"; fi
    rm -rf "$far" "$tree/data/Trash"
    mkdir -p "$tree/data/Trash/files" "$tree/data/Trash/info" "$tree/config/vok"
    chmod -R 700 "$tree/data/Trash"
    write_ini 0 "$tree/data/Trash/files/"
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
  trashed)
    # Made by trash-put itself, as the desktop's tools leave a trash; relative names, so that
    # a few processes take them all.
    reset_tree
    write_ini 0 "$tree/data/Trash/files/"
    make_files "$tree/src" "$3"
    (cd "$tree/src" && seq -f 'f%.0f' 1 "$3" | XDG_DATA_HOME=$tree/data xargs trash-put)
    ;;
  again)
    rm -f "$tree/src/$3"
    : > "$tree/bin/$3"
    # [RECOVER] is the file's last section: a line at its end is an entry of it.
    ini=$tree/config/vok/VOK.INI
    grep -qxF "$3=$tree/src/" "$ini" || printf '%s=%s\n' "$3" "$tree/src/" >> "$ini"
    ;;
  late)
    reset_tree
    write_ini "$3"
    make_files "$tree/bin" "$3"
    : > "$tree/src/late"
    ;;
  limited)
    "$0" late "$tree" "$3"
    if [ "$4" = set ]; then
      sed -i 's/^\[VOK\]$/[VOK]\nKeepDays=3650\nKeepMegabytes=100000/' "$tree/config/vok/VOK.INI"
    fi
    cp "$tree/config/vok/VOK.INI" "$tree/VOK.INI.limited"
    ;;
  undrop)
    if [ -e "$tree/bin/late" ]; then mv "$tree/bin/late" "$tree/src/late"; fi
    cp "$tree/VOK.INI.limited" "$tree/config/vok/VOK.INI"
    HOME=$tree/home XDG_CONFIG_HOME=$tree/config XDG_RUNTIME_DIR=$tree/run XDG_DATA_HOME=$tree/data \
      "$3" --status > /dev/null
    ;;
  *)
    echo "prepare.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
