#!/usr/bin/env python3
"""Every script under bench/, scenes/, scripts/ and tests/ answers --help with its usage
and status 0, and refuses an unknown option with status 2, writing nothing either way
(neither where it runs nor beside itself)."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent


DIRECTORIES = ("bench", "scenes", "scripts", "tests")


def project_files():
    """The project's own files under the script directories: those git tracks (packages
    installed for the tests, such as tests/preview/node_modules, are not ours to run)."""
    listed = subprocess.run(["git", "ls-files", "-z", "--", *DIRECTORIES], cwd=ROOT, capture_output=True)
    if listed.returncode == 0:
        return sorted(ROOT / name for name in listed.stdout.decode().split("\0") if name)
    return sorted(path for directory in DIRECTORIES for path in (ROOT / directory).rglob("*")
                  if "node_modules" not in path.parts)


def scripts():
    found = []
    for path in project_files():
        if "fixtures" in path.relative_to(ROOT).parts or not path.is_file():
            continue
        if path.suffix in (".sh", ".py") or path.name == "zorvex-farm":
            found.append(path)
    return found


def tree_state():
    """Each project file under the script directories with its size and time of change,
    and the names of the files beside the scripts."""
    files = project_files()
    beside = {entry for path in files for entry in path.parent.iterdir()}
    return ({path: (path.stat().st_size, path.stat().st_mtime_ns) for path in files if path.exists()}, beside)


def run(script, argument):
    command = ["bash" if script.suffix == ".sh" else sys.executable, str(script), argument]
    environment = {name: value for name, value in os.environ.items() if name != "PYTHONDONTWRITEBYTECODE"}
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run(command, cwd=directory, env=environment, capture_output=True, text=True,
                                timeout=60, stdin=subprocess.DEVNULL)
        return result, os.listdir(directory)


class Scripts_Help_Test(unittest.TestCase):
    def test_help_and_unknown_options(self):
        self.assertGreater(len(scripts()), 10)
        for script in scripts():
            for argument, status in [("--help", 0), ("--no-such-option", 2)]:
                with self.subTest(script=str(script.relative_to(ROOT)), argument=argument):
                    before = tree_state()
                    result, written = run(script, argument)
                    self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                    self.assertNotEqual((result.stdout if status == 0 else result.stderr).strip(), "")
                    self.assertEqual(written, [])
                    self.assertEqual(tree_state(), before)


if __name__ == "__main__":
    unittest.main()
