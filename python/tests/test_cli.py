"""python -m ebodriv info and export, run as a user runs them."""

import json
import os
import subprocess
import sys
import unittest

import numpy as np
import pandas as pd

import ebodriv
from ebodriv import _native
from support import EXAMPLES, FIXTURES, HostTestCase

DEMO = os.path.join(EXAMPLES, "demo.dat")
MME = os.path.join(EXAMPLES, "mme", "demo.chn")
PACKAGE_ROOT = os.path.dirname(os.path.dirname(ebodriv.__file__))


def run(*args):
    env = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    return subprocess.run([sys.executable, "-m", "ebodriv"] + list(args), capture_output=True,
                          text=True, encoding="utf-8", env=env)


class InfoTest(HostTestCase):
    def test_json_facts_of_every_channel(self):
        done = run("info", "--json", DEMO)
        self.assertEqual(done.returncode, 0, done.stderr)
        facts = json.loads(done.stdout)
        self.assertEqual(facts["measurement"]["title"], "Demo-Messung Prüfstand 3")
        self.assertEqual(facts["measurement"]["date"], "2024-05-16T00:00:00")
        channels = facts["channels"]
        self.assertEqual([c["name"] for c in channels], ["Zeit", "Drehzahl", "Druck", "Temperatur"])
        time, speed = channels[0], channels[1]
        self.assertEqual((speed["unit"], speed["format"], speed["datatype"], speed["values"]),
                         ("1/min", "INT16", "DT_SHORT", 1000))
        self.assertEqual((speed["time_base"], speed["time_step"], time["time_base"],
                          time["time_step"]), (0, None, None, 0.01))
        self.assertEqual((speed["minimum"], speed["maximum"]), (0.0, 2997.0))
        self.assertTrue(speed["data_file"].endswith("demo_drehzahl.i16"))
        self.assertIsNone(speed["data_problem"])

    def test_table(self):
        done = run("info", MME)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        header = next(i for i, line in enumerate(lines) if line.startswith("index"))
        self.assertEqual(len(lines) - header - 1, 6)
        self.assertEqual(lines[header + 4].split()[-2:],
                         ["Time,Start:-0.005,SampleRate=0.0002", "demo.004"])
        self.assertEqual(lines[header + 6].split()[-1], "0.0002")  # its time step

    def test_a_missing_data_file_is_named(self):
        done = run("info", "--json", os.path.join(FIXTURES, "values", "rig.dat"))
        self.assertEqual(done.returncode, 0, done.stderr)
        plain = json.loads(done.stdout)["channels"][5]
        self.assertEqual((plain["name"], plain["data_problem"]), ("Plain", "is missing"))
        self.assertTrue(plain["data_file"].endswith("missing.r64"))

    def test_a_file_that_cannot_be_opened(self):
        done = run("info", os.path.join(EXAMPLES, "no such file.dat"))
        self.assertEqual(done.returncode, 1)
        self.assertIn("no such file.dat: no such file", done.stderr)
        self.assertNotIn("Traceback", done.stderr)


class ExportTest(HostTestCase):
    def test_csv_reads_back_with_the_values(self):
        out = self.scratch.path("demo.csv")
        done = run("export", DEMO, "-o", out)
        self.assertEqual(done.returncode, 0, done.stderr)
        frame = pd.read_csv(out, float_precision="round_trip")
        self.assertEqual(list(frame.columns), ["Zeit [s]", "Zeit [s].1", "Drehzahl [1/min]",
                                               "Druck [bar]", "Temperatur [°C]"])
        with ebodriv.open(DEMO) as m:
            np.testing.assert_array_equal(frame["Zeit [s]"], m["Zeit"].values())
            np.testing.assert_array_equal(frame["Druck [bar]"], m["Druck"].values())

    def test_chosen_channels_of_two_rates_on_one_time_column(self):
        done = run("export", MME, "0", "11CHST0000H3DSXC")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[0], "time,11HEAD0000H3ACXA [g],11CHST0000H3DSXC [mm]")
        self.assertEqual(len(lines), 1 + 301)
        self.assertTrue(lines[2].endswith(","))  # no chest sample at the second time

    def test_unknown_channel(self):
        done = run("export", DEMO, "Nothing")
        self.assertEqual(done.returncode, 1)
        self.assertIn("has no channel 'Nothing'", done.stderr)


if __name__ == "__main__":
    unittest.main()


class ModuleDiscoveryTest(unittest.TestCase):
    """Which modules a fresh interpreter loads, and what it says when they
    are not the right ones."""

    def open_demo(self, **env):
        script = "import ebodriv\nwith ebodriv.open(%r) as m: print(m.channels[1].name)" % DEMO
        full = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
        full.pop("EBODRIV_MODULE", None)
        full.pop("EBOHOST_MODULE", None)
        full.update(env)
        return subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                              env=full)

    def test_modules_given_and_found_in_the_build_tree(self):
        given = self.open_demo(EBODRIV_MODULE=_native.runtime().driver_path)
        self.assertEqual((given.returncode, given.stdout), (0, "Drehzahl\n"), given.stderr)
        found = self.open_demo()
        self.assertEqual((found.returncode, found.stdout), (0, "Drehzahl\n"), found.stderr)

    def test_wrong_modules(self):
        built = os.path.dirname(_native.runtime().driver_path)
        host = _native.runtime().host_path
        no_delete = os.path.join(built, "EboHostNoDelete" + os.path.splitext(host)[1])
        cases = [
            ({"EBODRIV_MODULE": os.path.join(built, "nothing.so")}, "nothing.so (not there)"),
            ({"EBODRIV_MODULE": host}, "is not a driver module (missing IndCountInstances"),
            ({"EBODRIV_MODULE": _native.runtime().driver_path, "EBOHOST_MODULE": no_delete},
             "EboHostNoDelete.so is not the reference host module (missing DaDelete)"),
        ]
        for env, text in cases:
            with self.subTest(env=env):
                done = self.open_demo(**env)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("ebodriv.errors.EboDrivError", done.stderr)
                self.assertIn(text, done.stderr)
