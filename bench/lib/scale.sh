# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by bench/compare after lib/common.sh: the rows at a hundred thousand items. The window
# against itself with fewer entries, Recover through xargs and of one file, the list of a real
# trash and its memory, Empty and a drop made during it. Expects compare's $work, $here, $vok,
# $prepare and its sizes and runs.

window_py=$here/lib/window.py
runs_py=$here/lib/runs.py

# record KEY LABEL KIND JSON STATUS: a figure measured outside measure().
record() { printf 'result\t%s\t%s\t%s\t%s\t%s\n' "$@" >> "$manifest"; }
limit() { printf 'limit\t%s\t%s\n' "$1" "$2" >> "$manifest"; }
unit() { printf 'unit\t%s\t%s\n' "$1" "$2" >> "$manifest"; }
paired() { printf 'paired\t%s\t%s\n' "$1" "$2" >> "$manifest"; }

# window_runs MODE RUNS TREE JSON TREE JSON: window.py's figures of both trees, or why not.
window_runs() {
  local mode=$1 runs=$2
  shift 2
  printf '\n== window: %s, %s runs: %s\n' "$mode" "$runs" "$*" >> "$log"
  if python3 "$window_py" "$mode" "$runs" 1 "$vok" "$@" >> "$log" 2>&1; then
    status=ok
    tail -n 2 "$log" | sed 's/.*: //' | paste -sd ' '
  else
    status="run failed, see ${log##*/}"
    echo "$status"
  fi
}

# The window's first paint and its refresh after a drop, with many entries against few. Each
# tree has an X server of its own, whose framebuffer is watched from outside (window.py).
window_scenario() {
  local large=$1 small=$2 runs=$3
  local big=$work/window-$large little=$work/window-$small
  local big_paint little_paint big_refresh little_refresh paint_status refresh_status
  big_paint=$(json_for window paint "$large") little_paint=$(json_for window paint "$small")
  big_refresh=$(json_for window refresh "$large") little_refresh=$(json_for window refresh "$small")
  if [ ! -x "$vok" ]; then
    paint_status="not built" refresh_status="not built"
  elif ! have Xvfb; then
    paint_status="needs Xvfb" refresh_status="needs Xvfb"
  else
    for tree in "$big" "$little"; do new_tree "$tree"; done
    "$here/lib/prepare.sh" binned "$big" "$large" vok
    "$here/lib/prepare.sh" binned "$little" "$small" vok
    printf '  %-28s %-26s ' window-paint "$(thousands "$large") and $(thousands "$small")"
    window_runs paint "$runs" "$big" "$big_paint" "$little" "$little_paint"
    paint_status=$status
    printf '  %-28s %-26s ' window-refresh "$(thousands "$large") and $(thousands "$small")"
    window_runs refresh "$runs" "$big" "$big_refresh" "$little" "$little_refresh"
    refresh_status=$status
  fi
  scenario window-paint "window: first paint, $(thousands "$large") entries"
  record window-paint vok vok "$big_paint" "$paint_status"
  record window-paint "$(thousands "$small") entries" self "$little_paint" "$paint_status"
  target window-paint "$(thousands "$small") entries" 1.5
  scenario window-refresh "window: refresh after a drop, $(thousands "$large")"
  record window-refresh vok vok "$big_refresh" "$refresh_status"
  record window-refresh "paint, $(thousands "$small")" self "$little_paint" "$paint_status"
  target window-refresh "paint, $(thousands "$small")" 1.5
  record window-refresh "refresh, $(thousands "$small")" self "$little_refresh" "$refresh_status"
}

# Every file recovered by the names --list -0 gives, through xargs, against mv of the same files
# by xargs in its batches. The names of both sides are as long (TREE/src/fN and TREE/bin/fN)
# and in the same order (by their bytes, as --list gives them), so that xargs cuts them into the
# same batches, give or take a name.
recover_xargs_scenario() {
  local key=recover-xargs files=$1 runs=$2 tree=$work/recover-xargs
  new_tree "$tree" && enter_tree "$tree"
  seq -f "$tree/bin/f%.0f" 1 "$files" | LC_ALL=C sort | tr '\n' '\0' > "$tree/names0"
  scenario "$key" "recover $(thousands "$files") files, xargs -0"
  measure "$key" "vok" vok "$runs" 0 "$prepare binned $(quote "$tree") $files vok" \
    "sh -c $(quote "\"$vok\" --list -0 | xargs -0 \"$vok\" --recover")" recovered_vok "$tree" "$files"
  measure "$key" "mv, xargs -0" plain "$runs" 0 "$prepare binned $(quote "$tree") $files plain" \
    "xargs -0 -a $(quote "$tree/names0") mv -t $(quote "$tree/src")" recovered_plain "$tree" "$files"
  target "$key" "mv, xargs -0" 1.5
}

# The words that run a command in TREE's private places, as enter_tree sets them.
tree_env() {
  printf 'env %s %s %s %s' "$(quote "HOME=$1/home")" "$(quote "XDG_CONFIG_HOME=$1/config")" \
    "$(quote "XDG_RUNTIME_DIR=$1/run")" "$(quote "XDG_DATA_HOME=$1/data")"
}

# One file recovered while the index holds many entries, against the same with few: the
# prepare puts back only that file and its entry.
recover_one_scenario() {
  local key=recover-one large=$1 small=$2 runs=$3 label
  local big=$work/recover-one-$large little=$work/recover-one-$small
  label="$(thousands "$small") entries"
  for tree in "$big" "$little"; do new_tree "$tree"; done
  "$here/lib/prepare.sh" binned "$big" "$large" vok
  "$here/lib/prepare.sh" binned "$little" "$small" vok
  scenario "$key" "recover 1 file of $(thousands "$large") entries"
  together_begin "$rounds"
  enter_tree "$big"
  measure "$key" "vok" vok "$runs" 3 "$prepare again $(quote "$big") f1" \
    "$(quote "$vok") --recover $(quote "$big/src/f1")" recovered_one "$big" "$large"
  measure "$key" "$label" self "$runs" 3 "$prepare again $(quote "$little") f1" \
    "$(tree_env "$little") $(quote "$vok") --recover $(quote "$little/src/f1")" \
    recovered_one "$little" "$small"
  together_end
  target "$key" "$label" 2
}

recovered_one() {
  local tree=$1 files=$2
  count_is "$tree/bin" $((files - 1)) && index_count_is "$tree" $((files - 1)) && [ -e "$tree/src/f1" ] ||
    { why=${why:-"f1 not back in src"}; return 1; }
}

# The desktop's Trash as trash-put made it, listed by vok --list and by trash-list, and what
# memory each takes; then the memory of vok --list over VOK.INI's entries for as many files.
trash_list_scenario() {
  local key=list-trash files=$1 runs=$2 tree=$work/list-trash index=$work/list-index json
  new_tree "$tree" && new_tree "$index"
  if ! have trash-put; then
    scenario "$key" "list $(thousands "$files") items of a trash"
    absent "$key" "trash-list" trash "trash-cli is not installed"
    return
  fi
  echo "  (putting $(thousands "$files") files in a trash with trash-put)"
  "$here/lib/prepare.sh" trashed "$tree" "$files"
  "$here/lib/prepare.sh" binned "$index" "$files" vok
  enter_tree "$tree"
  scenario "$key" "list $(thousands "$files") items of a trash"
  measure "$key" "vok" vok "$runs" 2 "true" "$(quote "$vok") --list" lists "$files" "$vok" --list
  measure "$key" "trash-list" trash "$slowest" 1 "true" "trash-list" lists "$files" trash-list
  target "$key" "trash-list" 0.1

  scenario list-memory "peak memory, list of $(thousands "$files") in a trash"
  unit list-memory bytes
  limit list-memory 40e6
  peak_of list-memory vok vok "$runs" "$(quote "$vok") --list"
  peak_of list-memory trash-list trash 3 trash-list
  target list-memory trash-list none

  enter_tree "$index"
  scenario index-memory "peak memory, list of $(thousands "$files") in VOK.INI"
  unit index-memory bytes
  limit index-memory 40e6
  peak_of index-memory vok vok "$runs" "$(quote "$vok") --list"
  peak_of index-memory "vok --version" self "$runs" "$(quote "$vok") --version"
}

# peak_of KEY LABEL KIND RUNS COMMAND: the command's peak resident memory, its median over runs.
peak_of() {
  local key=$1 label=$2 kind=$3 runs=$4 command=$5 json
  json=$(json_for "$key" "$label")
  printf '  %-28s %-26s ' "$key" "$label"
  printf '\n== %s: %s, peak memory of %s runs\n' "$key" "$label" "$runs" >> "$log"
  if python3 "$runs_py" peak "$runs" "$json" true "$command" >> "$log" 2>&1; then
    status=ok
    tail -n 1 "$log"
  else
    status="run failed, see ${log##*/}"
    echo "$status"
  fi
  record "$key" "$label" "$kind" "$json" "$status"
}

# A drop started while Empty deletes many files: how long it takes from its start, against
# the same drop alone into as many files.
empty_drop_scenario() {
  local key=empty-drop files=$1 runs=$2 tree=$work/empty-drop json
  new_tree "$tree" && enter_tree "$tree"
  scenario "$key" "a drop during Empty of $(thousands "$files")"
  limit "$key" 0.1
  json=$(json_for "$key" vok)
  printf '  %-28s %-26s ' "$key" vok
  printf '\n== %s: a drop during Empty, %s runs\n' "$key" "$runs" >> "$log"
  if [ ! -x "$vok" ]; then
    status="not built"
  elif python3 "$runs_py" during "$runs" "$json" "$prepare late $(quote "$tree") $files" \
      "$(quote "$vok") --empty" "$tree/bin" "$(quote "$vok") $(quote "$tree/src/late")" >> "$log" 2>&1; then
    status=ok
    dropped_late "$tree" || status="wrong result: $why"
  else
    status="run failed, see ${log##*/}"
  fi
  [ "$status" = ok ] && tail -n 1 "$log" || echo "$status"
  record "$key" vok vok "$json" "$status"
  measure "$key" "a drop alone" self "$runs" 0 "$prepare late $(quote "$tree") $files" \
    "$(quote "$vok") $(quote "$tree/src/late")" dropped_into "$tree" "$files"
}

# Empty took every file it found, and the file dropped meanwhile stayed with its entry.
dropped_late() {
  count_is "$1/src" 0 && count_is "$1/bin" 1 && [ -e "$1/bin/late" ] && index_count_is "$1" 1 ||
    { why=${why:-"late is not the one file left"}; return 1; }
}
dropped_into() { count_is "$1/src" 0 && count_is "$1/bin" $(($2 + 1)) && index_count_is "$1" $(($2 + 1)); }

# measure_paired KEY LABEL KIND PAIRS WARMUP PREPARE COMMAND CHECK... -- PEER_LABEL PEER_KIND
# PREPARE COMMAND CHECK...: VOK and its peer in pairs (runs.py paired); each one's result is
# checked after a last run of its own.
measure_paired() {
  local key=$1 label=$2 kind=$3 pairs=$4 warmup=$5 prepare_a=$6 command_a=$7
  shift 7
  local -a check_a=()
  while [ "$1" != -- ]; do check_a+=("$1"); shift; done
  shift
  local peer=$1 peer_kind=$2 prepare_b=$3 command_b=$4
  shift 4
  local json_a json_b
  json_a=$(json_for "$key" "$label") json_b=$(json_for "$key" "$peer")
  printf '  %-28s %-26s ' "$key" "$label and $peer, in pairs"
  printf '\n== %s: %s and %s, %s pairs\n' "$key" "$label" "$peer" "$pairs" >> "$log"
  if ! runnable "$command_a"; then
    status="not built"
  elif ! python3 "$runs_py" paired "$pairs" "$warmup" "$json_a" "$prepare_a" "$command_a" "$json_b" "$prepare_b" \
      "$command_b" >> "$log" 2>&1; then
    status="run failed, see ${log##*/}"
  else
    status=ok
    eval "$prepare_a" > /dev/null && eval "$command_a" > /dev/null 2>&1 && "${check_a[@]}" ||
      status="wrong result: ${why:-the last run failed}"
  fi
  local peer_status=$status
  if [ "$status" = ok ]; then
    eval "$prepare_b" > /dev/null && eval "$command_b" > /dev/null 2>&1 && "$@" ||
      peer_status="wrong result: ${why:-the last run failed}"
  fi
  [ "$status" = ok ] && tail -n 1 "$log" || echo "$status"
  record "$key" "$label" "$kind" "$json_a" "$status"
  record "$key" "$peer" "$peer_kind" "$json_b" "$peer_status"
  paired "$key" "$peer"
}

# A drop of one file into many items with both limits set, against the same drop with none, in
# pairs: the limits must not look at every item on every drop. Before each run the last run's
# drop is taken back and vok --status looks at every item, as that run's own look at its end
# would have left them: the account of the last look is in step, as it is for a user's next drop.
drop_limits_scenario() {
  local key=drop-limits files=$1 pairs=$2 limited=$work/drop-limits none=$work/drop-no-limits
  for tree in "$limited" "$none"; do new_tree "$tree"; done
  "$here/lib/prepare.sh" limited "$limited" "$files" set
  "$here/lib/prepare.sh" limited "$none" "$files" none
  scenario "$key" "drop 1 file into $(thousands "$files") items, both limits set"
  measure_paired "$key" vok vok "$pairs" 3 "$prepare undrop $(quote "$limited") $(quote "$vok")" \
    "$(tree_env "$limited") $(quote "$vok") $(quote "$limited/src/late")" dropped_into "$limited" "$files" -- \
    "no limits" self "$prepare undrop $(quote "$none") $(quote "$vok")" \
    "$(tree_env "$none") $(quote "$vok") $(quote "$none/src/late")" dropped_into "$none" "$files"
  target "$key" "no limits" 1.2
}

# What the rows above measure, for the table's notes.
scale_notes() {
  note "The window: vok on an X server of its own (Xvfb, 640x480, no window manager), timed from outside by reading the server's framebuffer from the file Xvfb keeps it in: from the start of vok (first paint) or the end of a drop run of one file (refresh) to the first frame that looks as the window finally looks, with the list's rows. For the refresh the window is minimised while the file is dropped and restored after, as a window manager does it: it reads its list again when it comes back. The trees take turns run by run."
  note "Recover through xargs: vok --list -0 | xargs -0 vok --recover, against xargs -0 mv -t of the same files named in the same order, so that xargs makes the same batches of both; a figure includes the listing."
  note "Peak memory: the largest resident set of the process, as GNU time reports it; the limit is VOK's own. vok --version is the process alone."
  note "A drop during Empty: vok FILE is started once vok --empty has begun to delete, and timed from its start to its end; the limit is VOK's own. A drop alone: the same drop, into as many files, with nothing else running."
  note "The one-file drop against mv: runs in pairs, vok and mv in turn (the order turned every other pair); the ratio is the median of the pairs' ratios."
  note "A drop with limits: one file dropped into as many items with KeepDays and KeepMegabytes set (far above what the items take) and with neither, in pairs as the one-file drop's; before each run the last drop is taken back and vok --status looks at every item, so the account of the last look is in step, as a drop run leaves it for the next."
}
