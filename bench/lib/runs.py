#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-process measurements that hyperfine does not make, for bench/compare. Commands are split
into words as hyperfine -N splits them and run without a shell, their output thrown away; a
command that fails makes the figure fail. Each writes its figures as hyperfine's --export-json
does ("times": seconds, or bytes for peak), and prints their median.

  runs.py paired PAIRS WARMUP JSON_A PREPARE_A COMMAND_A JSON_B PREPARE_B COMMAND_B
      A and B in pairs, the order turned every other pair, so that what the machine does
      meanwhile falls on both runs of a pair alike: run i of A and of B are pair i.
  runs.py peak RUNS JSON PREPARE COMMAND
      the peak resident memory of COMMAND, in bytes, as GNU time reports it. (A process started
      from this one would count this one's memory too: the kernel carries the peak of the
      memory a process leaves across exec, and a child starts with its parent's pages.)
  runs.py during RUNS JSON PREPARE BACKGROUND DIRECTORY FOREGROUND
      BACKGROUND is started; once it has changed DIRECTORY (its work has begun there), FOREGROUND
      is timed, from its start to its end, while BACKGROUND still runs. The figure fails when
      BACKGROUND ends before it changed DIRECTORY, or before FOREGROUND could start.
"""

import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

QUIET = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
         (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
         (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]


class Failed(Exception):
    pass


def spawn(command):
    words = shlex.split(command)
    return os.posix_spawnp(words[0], words, os.environ, file_actions=QUIET)


def ended(pid, command):
    """Waits for pid; its resource use."""
    _, status, usage = os.wait4(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise Failed(f"{command!r} ended with status {code}")
    return usage


def timed(command):
    started = time.perf_counter()
    pid = spawn(command)
    ended(pid, command)
    return time.perf_counter() - started


def prepare(command):
    if subprocess.run(shlex.split(command), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL).returncode != 0:
        raise Failed(f"the prepare {command!r} failed")


def write(path, label, figures):
    with open(path, "w") as f:
        json.dump({"results": [{"command": label, "median": statistics.median(figures), "times": figures}]}, f)


def paired(pairs, warmup, json_a, prepare_a, command_a, json_b, prepare_b, command_b):
    sides = [(prepare_a, command_a, []), (prepare_b, command_b, [])]
    for run in range(warmup + pairs):
        order = sides if run % 2 == 0 else sides[::-1]
        for prepare_command, command, times in order:
            prepare(prepare_command)
            took = timed(command)
            if run >= warmup:
                times.append(took)
    write(json_a, command_a, sides[0][2])
    write(json_b, command_b, sides[1][2])
    return f"{statistics.median(sides[0][2]) * 1000:.2f} ms against {statistics.median(sides[1][2]) * 1000:.2f} ms"


def peak(runs, json_path, prepare_command, command):
    figures = []
    with tempfile.NamedTemporaryFile("r", prefix="vok-bench-peak-") as report:
        for _ in range(runs):
            prepare(prepare_command)
            ended(spawn(f"/usr/bin/time -f %M -o {shlex.quote(report.name)} {command}"), command)
            report.seek(0)
            figures.append(int(report.read().split()[-1]) * 1024)  # in KiB
    write(json_path, command, figures)
    return f"{statistics.median(figures) / 1e6:.1f} MB"


def changed_since(directory, stamp):
    return os.stat(directory).st_mtime_ns != stamp


def during(runs, json_path, prepare_command, background, directory, foreground):
    times = []
    for _ in range(runs):
        prepare(prepare_command)
        stamp = os.stat(directory).st_mtime_ns
        pid = spawn(background)
        try:
            limit = time.monotonic() + 60
            while not changed_since(directory, stamp):
                if os.waitpid(pid, os.WNOHANG)[0] != 0:
                    pid = 0
                    raise Failed(f"{background!r} ended before it changed {directory}")
                if time.monotonic() > limit:
                    raise Failed(f"{background!r} did not change {directory} within a minute")
                time.sleep(0.0005)
            if os.waitpid(pid, os.WNOHANG)[0] != 0:
                pid = 0
                raise Failed(f"{background!r} ended before {foreground!r} could start")
            times.append(timed(foreground))
        finally:
            if pid != 0:
                ended(pid, background)
    write(json_path, foreground, times)
    return f"{statistics.median(times) * 1000:.2f} ms"


def main(argv):
    shapes = {"paired": (paired, 8), "peak": (peak, 4), "during": (during, 6)}
    if len(argv) < 2 or argv[1] not in shapes or len(argv) - 2 != shapes[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    work, _ = shapes[argv[1]]
    arguments = argv[2:]
    if argv[1] == "paired":
        arguments = [int(arguments[0]), int(arguments[1])] + arguments[2:]
    else:
        arguments = [int(arguments[0])] + arguments[1:]
    try:
        print(work(*arguments))
    except (Failed, OSError) as error:
        print(f"runs.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
