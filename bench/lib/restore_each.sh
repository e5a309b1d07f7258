#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# trash-restore restores one file a run and asks which on standard input: restores N files
# trashed from DIRECTORY by answering the first entry N times, one process each.
# Usage: restore_each.sh DIRECTORY N
set -euo pipefail
directory=$1 count=$2
for ((i = 0; i < count; i++)); do
  echo 0 | trash-restore "$directory" > /dev/null
done
