#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the measurements of bench/compare into the table it prints.

The manifest is tab-separated, one record a line:
  machine  TEXT
  note     TEXT
  scenario KEY  TITLE
  result   KEY  LABEL  KIND  JSON  STATUS     KIND: vok, trash (a wastebasket peer), plain (mv, rm),
                                             copy (a plain copy and delete of a tree: cp -a, rm -r) or
                                             self (VOK itself at another size or moment: no target
                                             but the row's own)
  growth   OPERATION  FILES  JSON  STATUS
  target   KEY  LABEL  LIMIT                     the row's own target, or "none" for a row shown
                                             only to set VOK beside it; else its KIND's
  per_file OPERATION  SMALL  LARGE  LIMIT        the cost of one file at LARGE files may be at
                                             most LIMIT times its cost at SMALL
  paired   KEY  LABEL                        VOK and this peer ran in pairs, run i of each in pair i:
                                             the ratio is the median of the pairs' ratios [and
                                             their quartiles]
  limit    KEY  LIMIT                        VOK's own median may be at most LIMIT (seconds, or bytes
                                             in a scenario of unit bytes), shown where a row has
                                             no target against its peer
  unit     KEY  bytes                        the scenario's figures are bytes (peak memory), not
                                             seconds: its JSON's "times" hold bytes
STATUS is "ok" or a reason the figure cannot be used (the run failed, or its result was wrong).
JSON is a hyperfine --export-json file.

Usage: table.py MANIFEST [GROWTH_OUT]
"""

import json
import sys

# VOK must be at least as fast as the fastest wastebasket, and within three times the plain
# file tools, which keep no record of what they moved. A folder copied across file systems
# costs VOK what a plain copy and delete cost and its flush to disk: within one and a half.
# VOK beside itself at another size has no target but its row's own.
TARGETS = {"trash": 1.0, "plain": 3.0, "copy": 1.5, "self": None}


def quantile(values, p):
    """The p-quantile of values, interpolated between neighbours."""
    ordered = sorted(values)
    if not ordered:
        raise ValueError("no values")
    at = (len(ordered) - 1) * p
    low = int(at)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (at - low)


def load_times(path):
    with open(path) as f:
        result = json.load(f)["results"][0]
    return result["times"]


def ratio_with_spread(vok, peer):
    """Median ratio vok / peer, and the range it spans when each side moves between its quartiles."""
    ratio = quantile(vok, 0.5) / quantile(peer, 0.5)
    low = quantile(vok, 0.25) / quantile(peer, 0.75)
    high = quantile(vok, 0.75) / quantile(peer, 0.25)
    return ratio, low, high


def format_seconds(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale or unit == "us":
            value = seconds / scale
            digits = 0 if value >= 100 else 1 if value >= 10 else 2
            return f"{value:.{digits}f} {unit}"
    raise AssertionError("unreachable")


def format_bytes(count):
    for unit, scale in (("GB", 1e9), ("MB", 1e6), ("kB", 1e3)):
        if count >= scale or unit == "kB":
            value = count / scale
            digits = 0 if value >= 100 else 1 if value >= 10 else 2
            return f"{value:.{digits}f} {unit}"
    raise AssertionError("unreachable")


def paired_ratio(vok, peer):
    """The median of the ratios of pairs vok[i] / peer[i], and the quartiles of those ratios."""
    if len(vok) != len(peer):
        raise ValueError(f"{len(vok)} runs paired with {len(peer)}")
    ratios = [v / p for v, p in zip(vok, peer)]
    return quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75)


def format_count(n):
    return f"{n:,}"


class Result:
    def __init__(self, label, kind, path, status):
        self.label, self.kind, self.status = label, kind, status
        self.times = load_times(path) if status == "ok" else None

    @property
    def median(self):
        return quantile(self.times, 0.5)


def read_manifest(lines):
    manifest = {"machine": [], "note": [], "scenarios": [], "results": {}, "growth": [], "targets": {},
                "per_file": [], "paired": set(), "limits": {}, "units": {}}
    for line in lines:
        line = line.rstrip("\n")
        if not line:
            continue
        fields = line.split("\t")
        kind = fields[0]
        if kind in ("machine", "note"):
            manifest[kind].append(fields[1])
        elif kind == "scenario":
            manifest["scenarios"].append((fields[1], fields[2]))
            manifest["results"][fields[1]] = []
        elif kind == "result":
            key, label, role, path, status = fields[1:6]
            manifest["results"][key].append(Result(label, role, path, status))
        elif kind == "growth":
            operation, files, path, status = fields[1:5]
            manifest["growth"].append((operation, int(files), Result(operation, "vok", path, status)))
        elif kind == "target":
            key, label, limit = fields[1:4]
            manifest["targets"][(key, label)] = None if limit == "none" else float(limit)
        elif kind == "per_file":
            operation, small, large, limit = fields[1:5]
            manifest["per_file"].append((operation, int(small), int(large), float(limit)))
        elif kind == "paired":
            manifest["paired"].add((fields[1], fields[2]))
        elif kind == "limit":
            manifest["limits"][fields[1]] = float(fields[2])
        elif kind == "unit":
            if fields[2] != "bytes":
                raise ValueError(f"unknown unit {fields[2]!r}")
            manifest["units"][fields[1]] = fields[2]
        else:
            raise ValueError(f"unknown manifest record {kind!r}")
    return manifest


COLUMNS = "{:<44} {:>9}  {:<15} {:>9}  {:<20} {}"


def scenario_rows(title, results, targets=None, key=None, paired=(), limit=None, unit=None):
    """The rows of one scenario: VOK's figure on the first, one peer a row."""
    targets = targets or {}
    show = format_bytes if unit == "bytes" else format_seconds
    vok = next((r for r in results if r.kind == "vok"), None)
    peers = [r for r in results if r.kind != "vok"]
    vok_ok = vok is not None and vok.status == "ok"
    vok_cell = show(vok.median) if vok_ok else "-"
    # A limit on VOK's own figure stands where a row has no target against its peer.
    if limit is None:
        untargeted = "no target"
    elif not vok_ok:
        untargeted = ""
    else:
        untargeted = f"VOK <= {show(limit)} " + ("met" if vok.median <= limit else "MISSED")
    rows = []
    for i, peer in enumerate(peers or [None]):
        left = (title, vok_cell) if i == 0 else ("", "")
        if peer is None:
            vok_note = "" if vok_ok else f"VOK: {vok.status if vok else 'not measured'}"
            rows.append(COLUMNS.format(*left, "", "", vok_note, untargeted if limit is not None else ""))
            continue
        peer_cell = show(peer.median) if peer.status == "ok" else "-"
        if peer.status != "ok":
            rows.append(COLUMNS.format(*left, peer.label, peer_cell, peer.status, ""))
        elif not vok_ok:
            rows.append(COLUMNS.format(*left, peer.label, peer_cell, f"VOK: {vok.status if vok else 'not measured'}", ""))
        else:
            if (key, peer.label) in paired:
                ratio, low, high = paired_ratio(vok.times, peer.times)
            else:
                ratio, low, high = ratio_with_spread(vok.times, peer.times)
            target = targets.get((key, peer.label), TARGETS.get(peer.kind))
            if target is None:
                verdict = untargeted
            else:
                verdict = f"<= {target:g} " + ("met" if ratio <= target else "MISSED")
            rows.append(COLUMNS.format(*left, peer.label, peer_cell, f"{ratio:.2f} [{low:.2f}-{high:.2f}]", verdict))
    return [row.rstrip() for row in rows]


def growth_rows(growth):
    """One row per operation: median at each size, then how much more each larger size cost."""
    sizes = sorted({n for _, n, _ in growth})
    operations = []
    for operation, _, _ in growth:
        if operation not in operations:
            operations.append(operation)
    header = "{:<24}".format("VOK, median") + "".join(f"{format_count(n) + ' files':>14}" for n in sizes)
    header += "   growth from each size to the next (linear: as the sizes)"
    rows = [header]
    for operation in operations:
        medians = {}
        cells = ""
        for n in sizes:
            result = next((r for op, m, r in growth if op == operation and m == n), None)
            if result is None or result.status != "ok":
                cells += f"{'-':>14}"
                continue
            medians[n] = result.median
            cells += f"{format_seconds(result.median):>14}"
        steps = []
        for small, large in zip(sizes, sizes[1:]):
            if small in medians and large in medians:
                steps.append(f"{medians[large] / medians[small]:.1f} for x{large / small:.3g}")
            else:
                steps.append("-")
        rows.append("{:<24}".format(operation) + cells + "   " + " then ".join(steps))
    return rows


def per_file_rows(growth, limits):
    """For each limit: the cost of one file at the larger size against the smaller, and its verdict."""
    rows = []
    for operation, small, large, limit in limits:
        found = {n: r for op, n, r in growth if op == operation and r.status == "ok"}
        if small not in found or large not in found:
            rows.append(f"{operation}: per file at {format_count(large)} against {format_count(small)}: not measured")
            continue
        at_small = found[small].median / small
        at_large = found[large].median / large
        ratio = at_large / at_small
        verdict = "met" if ratio <= limit else "MISSED"
        rows.append(f"{operation}: {format_seconds(at_small)} a file at {format_count(small)}, "
                    f"{format_seconds(at_large)} at {format_count(large)}: {ratio:.2f} (<= {limit:g} {verdict})")
    return rows


def render(manifest):
    out = ["VOK against its peers: whole processes under hyperfine, the median of each;",
           "VOK/peer is the ratio of medians [and its range between the quartiles of both]."]
    if manifest["paired"]:
        out.append("On a row of runs made in pairs it is the median of the pairs' ratios [and their quartiles].")
    out.append("")
    out += [f"machine: {m}" for m in manifest["machine"]]
    out.append("")
    out.append(COLUMNS.format("scenario", "VOK", "peer", "peer", "VOK/peer", "target").rstrip())
    for key, title in manifest["scenarios"]:
        out += scenario_rows(title, manifest["results"][key], manifest["targets"], key, manifest["paired"],
                             manifest["limits"].get(key), manifest["units"].get(key))
    growth = []
    if manifest["growth"]:
        growth = growth_rows(manifest["growth"]) + per_file_rows(manifest["growth"], manifest["per_file"])
        out += ["", "How VOK grows with the number of files:"] + growth
    if manifest["note"]:
        out += ["", "Notes:"] + [f"- {n}" for n in manifest["note"]]
    return "\n".join(out) + "\n", "\n".join(growth) + "\n"


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1]) as f:
        manifest = read_manifest(f)
    table, growth = render(manifest)
    sys.stdout.write(table)
    if len(argv) == 3:
        with open(argv[2], "w") as f:
            f.write(growth)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
