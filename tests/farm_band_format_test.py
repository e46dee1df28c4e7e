#!/usr/bin/env python3
"""The band-file format is defined by zorvex (control/band_file.cpp); zorvex-farm finds
and checks band files by its own name pattern and closing line. These tests run zorvex
(the binary ZORVEX names, else build/zorvex) for a band and check that the script names
and judges the file the program wrote, so that the two cannot drift apart."""

import importlib.machinery
import importlib.util
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
ZORVEX = os.path.abspath(os.environ.get("ZORVEX", ROOT / "build" / "zorvex"))
SCENE = ROOT / "tests" / "fixtures" / "threads" / "glass.zorv"


def load_farm():
    sys.dont_write_bytecode = True  # no __pycache__ in scripts/
    loader = importlib.machinery.SourceFileLoader("zorvex_farm", str(ROOT / "scripts" / "zorvex-farm"))
    module_description = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(module_description)
    loader.exec_module(module)
    return module


class Band_Format_Test(unittest.TestCase):
    farm = load_farm()

    def render_band(self, work, index, count):
        result = subprocess.run([ZORVEX, "+I" + str(SCENE), "+W8", "+H6", "-V", "+BD" + work,
                                 "+BN%d/%d" % (index, count)], cwd=work, capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_script_names_and_accepts_the_band_file_zorvex_writes(self):
        for index, count in [(0, 1), (2, 3), (11, 12)]:
            with tempfile.TemporaryDirectory() as work:
                self.render_band(work, index, count)
                self.assertEqual(os.listdir(work), [os.path.basename(self.farm.band_name(work, index, count))])
                self.assertTrue(self.farm.band_is_complete(self.farm.band_name(work, index, count)))

    def test_the_script_refuses_a_band_file_cut_before_its_closing_line(self):
        with tempfile.TemporaryDirectory() as work:
            self.render_band(work, 1, 2)
            path = self.farm.band_name(work, 1, 2)
            with open(path, "r+b") as band:
                band.truncate(os.path.getsize(path) - 1)
            self.assertFalse(self.farm.band_is_complete(path))
            self.assertEqual(self.farm.missing_bands(work, 2), [0, 1])


if __name__ == "__main__":
    unittest.main()
