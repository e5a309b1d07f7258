#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks of the table bench/compare prints: the statistics, the verdicts, and what a failed run shows.
Run: python3 bench/lib/table_test.py"""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table  # noqa: E402


class Fixture(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.count = 0

    def tearDown(self):
        self.dir.cleanup()

    def timing(self, times):
        """A hyperfine export holding these run times; its path."""
        self.count += 1
        path = os.path.join(self.dir.name, f"{self.count}.json")
        with open(path, "w") as f:
            json.dump({"results": [{"command": "x", "median": sorted(times)[len(times) // 2], "times": times}]}, f)
        return path

    def render(self, lines):
        return table.render(table.read_manifest(lines))[0]


class Statistics(unittest.TestCase):
    def test_quantiles(self):
        cases = [  # values, p, expected
            ([3.0], 0.5, 3.0),
            ([5.0, 1.0, 3.0], 0.5, 3.0),
            ([4.0, 1.0, 2.0, 3.0], 0.5, 2.5),
            ([1.0, 2.0, 3.0, 4.0, 5.0], 0.25, 2.0),
            ([1.0, 2.0], 0.75, 1.75),
        ]
        for values, p, expected in cases:
            with self.subTest(values=values, p=p):
                self.assertAlmostEqual(table.quantile(values, p), expected)

    def test_ratio_spread_pairs_opposite_quartiles(self):
        ratio, low, high = table.ratio_with_spread([1.0, 2.0, 3.0], [2.0, 4.0, 6.0])
        self.assertAlmostEqual(ratio, 0.5)
        self.assertAlmostEqual(low, 1.5 / 5.0)
        self.assertAlmostEqual(high, 2.5 / 3.0)
        self.assertLessEqual(low, ratio)
        self.assertLessEqual(ratio, high)

    def test_times_keep_their_unit_and_three_figures(self):
        cases = [(2.5, "2.50 s"), (0.0123, "12.3 ms"), (0.000456, "456 us"), (0.00000123, "1.23 us"), (123.0, "123 s")]
        for seconds, text in cases:
            with self.subTest(seconds=seconds):
                self.assertEqual(table.format_seconds(seconds), text)


class Verdicts(Fixture):
    def test_target_depends_on_the_kind_of_peer(self):
        cases = [  # vok seconds, peer seconds, kind, verdict
            (1.0, 2.0, "trash", "met"),
            (1.0, 1.0, "trash", "met"),
            (1.1, 1.0, "trash", "MISSED"),
            (2.5, 1.0, "plain", "met"),
            (3.5, 1.0, "plain", "MISSED"),
            (1.4, 1.0, "copy", "met"),
            (1.6, 1.0, "copy", "MISSED"),
        ]
        for vok, peer, kind, verdict in cases:
            with self.subTest(vok=vok, peer=peer, kind=kind):
                text = self.render([
                    "scenario\ts\tdrop one",
                    f"result\ts\tvok\tvok\t{self.timing([vok] * 3)}\tok",
                    f"result\ts\tpeer\t{kind}\t{self.timing([peer] * 3)}\tok",
                ])
                row = next(line for line in text.splitlines() if line.startswith("drop one"))
                self.assertTrue(row.endswith(verdict), row)
                self.assertIn(f"{vok / peer:.2f} [", row)

    def test_a_row_of_its_own_target_or_none(self):
        cases = [  # target record, vok seconds, peer seconds, verdict
            ("0.75", 0.7, 1.0, "<= 0.75 met"),
            ("0.75", 0.8, 1.0, "<= 0.75 MISSED"),
            ("none", 5.0, 1.0, "no target"),
        ]
        for target, vok, peer, verdict in cases:
            with self.subTest(target=target, vok=vok):
                text = self.render([
                    "scenario\ts\tdrop one",
                    f"result\ts\tvok\tvok\t{self.timing([vok] * 3)}\tok",
                    f"result\ts\tmv\tplain\t{self.timing([peer] * 3)}\tok",
                    f"result\ts\tgio trash\ttrash\t{self.timing([peer] * 3)}\tok",
                    f"target\ts\tmv\t{target}",
                ])
                rows = text.splitlines()
                start = next(i for i, line in enumerate(rows) if line.startswith("drop one"))
                self.assertTrue(rows[start].endswith(verdict), rows[start])
                # The other peer of the scenario keeps its kind's target.
                kind_verdict = "<= 1 met" if vok <= peer else "<= 1 MISSED"
                self.assertTrue(rows[start + 1].endswith(kind_verdict), rows[start + 1])

    def test_a_wrong_result_is_shown_and_never_rated(self):
        for failing in ("vok", "peer"):
            with self.subTest(failing=failing):
                status = {"vok": "ok", "peer": "ok"}
                status[failing] = "wrong result: 3 entries in bin, expected 0"
                text = self.render([
                    "scenario\ts\tempty",
                    f"result\ts\tvok\tvok\t{self.timing([0.001] * 3)}\t{status['vok']}",
                    f"result\ts\tpeer\ttrash\t{self.timing([1.0] * 3)}\t{status['peer']}",
                ])
                row = next(line for line in text.splitlines() if line.startswith("empty"))
                self.assertIn("3 entries in bin", row)
                self.assertNotIn("met", row)

    def test_every_peer_gets_its_own_row_under_the_scenario(self):
        text = self.render([
            "scenario\ts\tdrop many",
            f"result\ts\tvok\tvok\t{self.timing([0.010] * 3)}\tok",
            f"result\ts\tgio trash\ttrash\t{self.timing([0.020] * 3)}\tok",
            "result\ts\ttrash-put\ttrash\t-\tnot installed",
            f"result\ts\tmv\tplain\t{self.timing([0.005] * 3)}\tok",
            "scenario\tt\tlist",
            f"result\tt\tvok\tvok\t{self.timing([0.003] * 3)}\tok",
        ])
        lines = text.splitlines()
        start = next(i for i, line in enumerate(lines) if line.startswith("drop many"))
        self.assertIn("gio trash", lines[start])
        self.assertIn("0.50 [", lines[start])
        self.assertIn("not installed", lines[start + 1])
        self.assertIn("2.00 [", lines[start + 2])
        self.assertTrue(lines[start + 3].startswith("list"))


class RowsOfTheirOwn(Fixture):
    def rows(self, lines, title):
        text = self.render(lines)
        rows = text.splitlines()
        start = next(i for i, line in enumerate(rows) if line.startswith(title))
        return rows[start:]

    def test_vok_beside_itself_has_only_the_rows_own_target(self):
        rows = self.rows([
            "scenario\tw\twindow",
            f"result\tw\tvok\tvok\t{self.timing([0.3] * 3)}\tok",
            f"result\tw\t1,000 entries\tself\t{self.timing([0.1] * 3)}\tok",
            f"result\tw\trefresh, 1,000\tself\t{self.timing([0.3] * 3)}\tok",
            "target\tw\t1,000 entries\t1.5",
        ], "window")
        self.assertTrue(rows[0].endswith("<= 1.5 MISSED"), rows[0])
        self.assertTrue(rows[1].endswith("no target"), rows[1])

    def test_pairs_are_rated_by_the_median_of_their_ratios(self):
        # The third pair met a load that fell on its VOK run alone: the pairs say 0.5, the
        # medians of the runs taken apart 2 / 3.
        lines = [
            "scenario\td\tdrop one",
            f"result\td\tvok\tvok\t{self.timing([1.0, 2.0, 10.0])}\tok",
            f"result\td\tmv\tplain\t{self.timing([2.0, 4.0, 3.0])}\tok",
            "target\td\tmv\t0.6",
        ]
        self.assertTrue(self.rows(lines, "drop one")[0].endswith("0.67 [0.43-2.40]     <= 0.6 MISSED"))
        row = self.rows(lines + ["paired\td\tmv"], "drop one")[0]
        self.assertTrue(row.endswith("0.50 [0.50-1.92]     <= 0.6 met"), row)

    def test_pairs_of_unequal_counts_are_refused(self):
        with self.assertRaises(ValueError):
            table.paired_ratio([1.0, 2.0], [1.0])

    def test_a_limit_on_vok_itself_stands_where_no_target_does(self):
        cases = [  # unit, vok figures, limit, peer figures, the verdict, VOK's cell
            ("", [0.05] * 3, "0.1", [0.001] * 3, "VOK <= 100 ms met", "50.0 ms"),
            ("", [0.5] * 3, "0.1", [0.001] * 3, "VOK <= 100 ms MISSED", "500 ms"),
            ("bytes", [62e6] * 3, "40e6", [20e6] * 3, "VOK <= 40.0 MB MISSED", "62.0 MB"),
            ("bytes", [31.5e6] * 3, "40e6", [20e6] * 3, "VOK <= 40.0 MB met", "31.5 MB"),
        ]
        for unit, vok, limit, peer, verdict, cell in cases:
            with self.subTest(unit=unit, vok=vok[0]):
                lines = [
                    "scenario\tm\tpeak memory",
                    f"result\tm\tvok\tvok\t{self.timing(vok)}\tok",
                    f"result\tm\ta drop alone\tself\t{self.timing(peer)}\tok",
                    f"limit\tm\t{limit}",
                ] + ([f"unit\tm\t{unit}"] if unit else [])
                row = self.rows(lines, "peak memory")[0]
                self.assertTrue(row.endswith(verdict), row)
                self.assertIn(cell, row)

    def test_bytes_keep_three_figures(self):
        cases = [(62_345_678, "62.3 MB"), (1_500_000_000, "1.50 GB"), (900, "0.90 kB"), (123_456, "123 kB")]
        for count, text in cases:
            with self.subTest(count=count):
                self.assertEqual(table.format_bytes(count), text)


class Growth(Fixture):
    def test_tenfold_steps_and_missing_sizes(self):
        _, growth = table.render(table.read_manifest([
            f"growth\tdrop\t100\t{self.timing([0.001] * 3)}\tok",
            f"growth\tdrop\t1000\t{self.timing([0.010] * 3)}\tok",
            f"growth\tdrop\t10000\t{self.timing([0.200] * 3)}\tok",
            f"growth\tempty\t100\t{self.timing([0.002] * 3)}\tok",
            "growth\tempty\t1000\t-\trun failed",
            f"growth\tempty\t10000\t{self.timing([0.4] * 3)}\tok",
        ]))
        drop = next(line for line in growth.splitlines() if line.startswith("drop"))
        empty = next(line for line in growth.splitlines() if line.startswith("empty"))
        self.assertTrue(drop.endswith("10.0 for x10 then 20.0 for x10"), drop)
        self.assertTrue(empty.endswith("- then -"), empty)
        self.assertIn("10,000 files", growth.splitlines()[0])

    def test_the_cost_of_a_file_at_the_largest_size_against_a_smaller(self):
        cases = [  # seconds at 1,000, seconds at 30,000, verdict
            (0.010, 0.320, "(<= 1.1 met)"),
            (0.010, 0.340, "(<= 1.1 MISSED)"),
        ]
        for small, large, verdict in cases:
            with self.subTest(large=large):
                _, growth = table.render(table.read_manifest([
                    f"growth\tdrop\t1000\t{self.timing([small] * 3)}\tok",
                    f"growth\tdrop\t30000\t{self.timing([large] * 3)}\tok",
                    "per_file\tdrop\t1000\t30000\t1.1",
                ]))
                row = next(line for line in growth.splitlines() if line.startswith("drop:"))
                self.assertTrue(row.endswith(verdict), row)
                self.assertIn(f"{large / 30 / small:.2f}", row)


if __name__ == "__main__":
    unittest.main()
