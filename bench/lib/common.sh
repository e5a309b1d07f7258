# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by bench/compare: private trees, one hyperfine measurement a call, and the checks that
# a measured run did what it claims. Expects $out (results), $manifest and $log to be set.

# A private tree for one scenario: its own HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
# XDG_DATA_HOME, so no run sees the user's trash or VOK.INI, nor another scenario's files.
new_tree() {
  local tree=$1
  mkdir -p "$tree/home" "$tree/config" "$tree/run" "$tree/data"
  chmod 700 "$tree/run"
}

enter_tree() {
  local tree=$1
  export HOME=$tree/home XDG_CONFIG_HOME=$tree/config XDG_RUNTIME_DIR=$tree/run XDG_DATA_HOME=$tree/data
}

# One word for hyperfine's command splitting. Paths with a single quote are refused up front.
quote() { printf "'%s'" "$1"; }

# The quoted names DIRECTORY/f1 .. DIRECTORY/fN, blank-separated.
names() {
  local directory=$1 count=$2
  seq -f "'$directory/f%.0f'" 1 "$count" | paste -sd ' '
}

# with_names DIRECTORY N LIST WORDS...: the command WORDS followed by DIRECTORY/f1 .. fN, as
# one process. Past a few thousand names the command line is longer than one argument may be
# (hyperfine is handed it as one), so one xargs hands them over from the file LIST instead,
# and refuses (-x) to split them over two processes.
with_names() {
  local directory=$1 count=$2 list=$3
  shift 3
  if [ "$count" -le 2000 ]; then
    printf '%s %s' "$*" "$(names "$directory" "$count")"
  else
    name_list "$directory" "$count" "$list"
    printf '%s' "xargs -x -s 1900000 -d '\n' -a $(quote "$list") $*"
  fi
}

# The same names one a line, in a file, for xargs.
name_list() {
  local directory=$1 count=$2 file=$3
  seq -f "$directory/f%.0f" 1 "$count" > "$file"
}

# False when COMMAND names VOK ($vok) and it is not built.
runnable() {
  if [[ $1 == *"$vok"* ]] && [ ! -x "$vok" ]; then return 1; fi
  return 0
}

# With on_session_bus=1 a figure is measured on a session bus of its own: what gio's trash://
# needs. The words to put before hyperfine (or a pilot run) for it.
bus_words() {
  if [ "${on_session_bus:-0}" -eq 1 ]; then printf 'dbus-run-session -- '; fi
}

# gvfs's daemon for trash://, where Debian puts it; "" when it is not installed.
gvfs_trash_daemon() {
  local daemon
  for daemon in /usr/libexec/gvfsd-trash /usr/lib/gvfs/gvfsd-trash; do
    [ -x "$daemon" ] && { printf '%s' "$daemon"; return; }
  done
}

# pilot_run PREPARE COMMAND: one untimed run of a VOK figure. Sets $pilot_result to "slow"
# (longer than slow_run_ms: two runs and no warm-up, so one slow figure cannot stretch the
# whole comparison), "over" (longer than pilot_limit seconds: not measured) or "ok".
pilot_run() {
  local prepare=$1 command=$2 started elapsed
  eval "$prepare" > /dev/null 2>&1 || true
  started=$(date +%s%N)
  eval "$(bus_words)timeout $pilot_limit $command" < /dev/null > /dev/null 2>&1 || true
  elapsed=$((($(date +%s%N) - started) / 1000000))
  pilot_result=ok
  if [ "$elapsed" -ge $((pilot_limit * 1000)) ]; then
    pilot_result=over
  elif [ "$elapsed" -gt "$slow_run_ms" ]; then
    pilot_result=slow
  fi
}

# time_command JSON LABEL RUNS WARMUP PREPARE COMMAND [CHECK ARGS...]
# Times COMMAND (run without a shell) after PREPARE before every run, then checks the state the
# last run left with CHECK. Sets $status: "ok", or why the figure cannot be used. With $pilot
# set, an untimed run first decides how many runs it gets; the peers' costs are known and
# their runs chosen by the caller.
time_command() {
  local json=$1 label=$2 runs=$3 warmup=$4 prepare=$5 command=$6
  shift 6
  status=ok
  if [ "$pilot" -eq 1 ]; then
    pilot_run "$prepare" "$command"
    if [ "$pilot_result" = over ]; then
      status="not measured: one run took over $pilot_limit s"
      echo "$status"
      return
    fi
    [ "$pilot_result" = slow ] && runs=2 warmup=0
  fi
  printf '\n== %s (%s runs)\n' "$label" "$runs" >> "$log"
  local bus=()
  [ "${on_session_bus:-0}" -eq 1 ] && bus=(dbus-run-session --)
  if ! "${bus[@]}" hyperfine -N --style basic --runs "$runs" --warmup "$warmup" --prepare "$prepare" \
      --export-json "$json" -n "$label" "$command" >> "$log" 2>&1; then
    status="run failed, see ${log##*/}"
  elif [ $# -gt 0 ] && ! "$@"; then
    status="wrong result: $why"
  fi
  if [ "$status" = ok ]; then
    jq -r '.results[0].median * 1000 | "\(. * 100 | round / 100) ms"' "$json"
  else
    echo "$status"
  fi
}

json_for() { printf '%s/json/%s.json' "$out" "$(printf '%s' "$*" | tr -c 'A-Za-z0-9' '_')"; }

# measure KEY LABEL KIND RUNS WARMUP PREPARE COMMAND [CHECK ARGS...]: one figure of a scenario.
# Between together_begin and together_end it is only queued.
measure() {
  local key=$1 label=$2 kind=$3 json
  shift 3
  if [ "$kind" = vok ] && ! runnable "$4"; then
    absent "$key" "$label" "$kind" "not built"
    return
  fi
  if [ "${together_rounds:-0}" -gt 0 ]; then
    together_queue+=("$(printf '%q ' "$key" "$label" "$kind" "$@")")
    return
  fi
  json=$(json_for "$key" "$label")
  printf '  %-28s %-26s ' "$key" "$label"
  pilot=0
  [ "$kind" = vok ] && pilot=1
  time_command "$json" "$key: $label" "$@"
  printf 'result\t%s\t%s\t%s\t%s\t%s\n' "$key" "$label" "$kind" "$json" "$status" >> "$manifest"
}

# together_begin ROUNDS ... together_end: the figures measured in between take turns, ROUNDS
# rounds of a share of their runs each, and each one's times are put together. A load that
# comes and goes on the machine then falls on VOK and its floor alike, where one after the
# other it could fall on either. Each figure's result is checked after its last run.
together_begin() {
  together_rounds=$1
  together_queue=()
}

together_end() {
  local rounds=$together_rounds entry json parts r i
  together_rounds=0
  local -a failed=()
  for ((r = 1; r <= rounds; r++)); do
    for ((i = 0; i < ${#together_queue[@]}; i++)); do
      eval "set -- ${together_queue[i]}"
      local key=$1 label=$2 runs=$4 warmup=$5 prepare=$6 command=$7
      shift 7
      json=$(json_for "$key" "$label")
      [ -n "${failed[i]-}" ] && continue
      # Every round warms up again: the other figures ran in between.
      printf '\n== %s: %s (round %s of %s)\n' "$key" "$label" "$r" "$rounds" >> "$log"
      if ! hyperfine -N --style basic --runs $(((runs + rounds - 1) / rounds)) --warmup "$warmup" \
          --prepare "$prepare" --export-json "$json.$r" -n "$key: $label" "$command" >> "$log" 2>&1; then
        failed[i]="run failed, see ${log##*/}"
      elif [ "$r" -eq "$rounds" ] && [ $# -gt 0 ] && ! "$@"; then
        failed[i]="wrong result: $why"
      fi
    done
  done
  for ((i = 0; i < ${#together_queue[@]}; i++)); do
    eval "set -- ${together_queue[i]}"
    local key=$1 label=$2 kind=$3
    json=$(json_for "$key" "$label")
    status=${failed[i]-ok}
    printf '  %-28s %-26s ' "$key" "$label"
    if [ "$status" = ok ]; then
      parts=()
      for ((r = 1; r <= rounds; r++)); do parts+=("$json.$r"); done
      jq -s '{results: [.[0].results[0] + {times: (map(.results[0].times) | add)}
              | .median = (.times | sort | if length % 2 == 1 then .[length / 2 | floor]
                                          else (.[length / 2 - 1] + .[length / 2]) / 2 end)]}' \
        "${parts[@]}" > "$json"
      rm -f "${parts[@]}"
      jq -r '.results[0].median * 1000 | "\(. * 100 | round / 100) ms"' "$json"
    else
      echo "$status"
    fi
    printf 'result\t%s\t%s\t%s\t%s\t%s\n' "$key" "$label" "$kind" "$json" "$status" >> "$manifest"
  done
  together_queue=()
}

# measure_growth OPERATION FILES RUNS WARMUP PREPARE COMMAND [CHECK ARGS...]: VOK alone.
measure_growth() {
  local operation=$1 files=$2 json
  shift 2
  if ! runnable "$4"; then
    printf 'growth\t%s\t%s\t-\t%s\n' "$operation" "$files" "not built" >> "$manifest"
    return
  fi
  json=$(json_for growth "$operation" "$files")
  printf '  %-28s %-26s ' "growth: $operation" "$files files"
  pilot=1
  time_command "$json" "growth: $operation, $files files" "$@"
  printf 'growth\t%s\t%s\t%s\t%s\n' "$operation" "$files" "$json" "$status" >> "$manifest"
}

# target KEY LABEL LIMIT: the row's own target ("none": shown without one); "-" keeps its kind's.
target() {
  [ "$3" = - ] || printf 'target\t%s\t%s\t%s\n' "$1" "$2" "$3" >> "$manifest"
}

# per_file OPERATION SMALL LARGE LIMIT: a file may cost at most LIMIT times as much at LARGE files.
per_file() { printf 'per_file\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >> "$manifest"; }

scenario() { printf 'scenario\t%s\t%s\n' "$1" "$2" >> "$manifest"; }
note() { printf 'note\t%s\n' "$1" >> "$manifest"; }
machine() { printf 'machine\t%s\n' "$1" >> "$manifest"; }

# A record of a peer that could not be measured, so the table says why it is missing.
absent() { printf 'result\t%s\t%s\t%s\t-\t%s\n' "$1" "$2" "$3" "$4" >> "$manifest"; }

# ---- checks: each sets $why and fails when the state is not what the run should leave

entries() { find "$1" -mindepth 1 -maxdepth 1 2> /dev/null | wc -l; }

count_is() {
  local directory=$1 expected=$2 found
  found=$(entries "$directory")
  [ "$found" -eq "$expected" ] && return 0
  why="$found entries in ${directory##*/}, expected $expected"
  return 1
}

index_count_is() {
  local tree=$1 expected=$2 found
  found=$(awk '/^\[/ { in_recover = (tolower($0) == "[recover]"); next } in_recover && /=/ { n++ } END { print n + 0 }' \
    "$tree/config/vok/VOK.INI")
  [ "$found" -eq "$expected" ] && return 0
  why="$found [RECOVER] entries, expected $expected"
  return 1
}

dropped_vok() { count_is "$1/src" 0 && count_is "$1/bin" "$2" && index_count_is "$1" "$2"; }
trashed() { count_is "$1/src" 0 && count_is "$1/data/Trash/files" "$2" && count_is "$1/data/Trash/info" "$2"; }
moved() { count_is "$1/src" 0 && count_is "$1/moved" "$2"; }
recovered_vok() { count_is "$1/src" "$2" && count_is "$1/bin" 0 && index_count_is "$1" 0; }
restored_trash() { count_is "$1/src" "$2" && count_is "$1/data/Trash/files" 0; }
recovered_plain() { count_is "$1/src" "$2" && count_is "$1/bin" 0; }
emptied_vok() { count_is "$1/bin" 0 && index_count_is "$1" 0; }
emptied_trash() { count_is "$1/data/Trash/files" 0 && count_is "$1/data/Trash/info" 0; }
emptied_plain() { count_is "$1/bin" 0; }

files_in() { find "$1" -type f 2> /dev/null | wc -l; }

# folder_is DIRECTORY FILES GONE: DIRECTORY holds FILES files and GONE no longer exists.
folder_is() {
  local directory=$1 files=$2 gone=$3 found
  if [ -e "$gone" ]; then why="${gone##*/} still at its source"; return 1; fi
  found=$(files_in "$directory")
  [ "$found" -eq "$files" ] && return 0
  why="$found files in ${directory##*/}, expected $files"
  return 1
}

folder_dropped_vok() { count_is "$1/bin" 1 && folder_is "$1/bin/folder" "$2" "$3" && index_count_is "$1" 1; }
folder_trashed() { count_is "$1/data/Trash/files" 1 && count_is "$1/data/Trash/info" 1 && folder_is "$1/data/Trash/files/folder" "$2" "$3"; }
folder_copied() { count_is "$1/moved" 1 && folder_is "$1/moved/folder" "$2" "$3"; }

# lists EXPECTED COMMAND...: the command prints one line per recoverable file.
lists() {
  local expected=$1 found
  shift
  found=$("$@" | wc -l)
  [ "$found" -eq "$expected" ] && return 0
  why="listed $found, expected $expected"
  return 1
}

# The same on a session bus of its own.
lists_on_bus() {
  local expected=$1
  shift
  lists "$expected" dbus-run-session -- "$@"
}

# arrived FILE BYTES GONE: FILE has BYTES bytes and GONE no longer exists.
arrived() {
  local file=$1 bytes=$2 gone=$3
  if [ -e "$gone" ]; then why="${gone##*/} still at its source"; return 1; fi
  if [ "$(stat -c %s "$file" 2> /dev/null || echo 0)" -ne "$bytes" ]; then why="${file##*/} not whole"; return 1; fi
}

# wanted KEY...: true when this run measures a row of one of the keys: every row, unless $rows
# (--rows= or VOK_BENCH_ROWS) lists patterns of the shell, comma-separated.
wanted() {
  [ -z "${rows-}" ] && return 0
  local key pattern
  local -a patterns
  IFS=, read -ra patterns <<< "$rows"
  for key in "$@"; do
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053
      [[ $key == $pattern ]] && return 0
    done
  done
  return 1
}

# arrived_sparse FILE BYTES GONE BLOCKS: as arrived, and FILE takes at most BLOCKS blocks on disk.
arrived_sparse() {
  local file=$1 blocks=$4 found
  arrived "$1" "$2" "$3" || return 1
  found=$(stat -c %b "$file")
  [ "$found" -le "$blocks" ] && return 0
  why="${file##*/} takes $found blocks, its source $blocks: holes written out"
  return 1
}
