#!/usr/bin/env python3
"""Runs tests/check_declarations.py on small source trees and checks what it reports."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CHECK = HERE / "check_declarations.py"


def run_check(source):
    return subprocess.run([sys.executable, str(CHECK), str(source)], capture_output=True, text=True)


class Check_Declarations_Test(unittest.TestCase):
    def test_reports_each_declaration_its_source_does_not_define(self):
        # The fixture's header also holds what needs no definition (pure, defaulted and
        # deleted members, inline functions, a function pointer member) and what its
        # source defines in every form (default arguments, a constructor with an
        # initialiser list, operators, a nested class's member, attributes).
        result = run_check(HERE / "fixtures" / "declarations" / "src")
        self.assertEqual(result.stdout.splitlines(), [
            "src/room/thing.h:10: missing_free is declared but not defined in thing.cpp",
            "src/room/thing.h:12: overloaded is declared but not defined in thing.cpp",
            "src/room/thing.h:13: defined_elsewhere is declared but not defined in thing.cpp",
            "src/room/thing.h:27: Thing::missing_member is declared but not defined in thing.cpp",
        ])
        self.assertEqual(result.returncode, 1)

    def test_silent_and_status_0_when_every_declaration_is_defined(self):
        with tempfile.TemporaryDirectory() as directory:
            source = pathlib.Path(directory) / "src"
            (source / "room").mkdir(parents=True)
            (source / "room" / "twice.h").write_text(
                "namespace zorvex {\nint twice(int a);\nclass Counter {\n public:\n    void add();\n};\n}\n")
            (source / "room" / "twice.cpp").write_text(
                "namespace zorvex {\nint twice(int a) { return 2 * a; }\nvoid Counter::add() {}\n}\n")
            result = run_check(source)
        self.assertEqual((result.stdout, result.returncode), ("", 0))


if __name__ == "__main__":
    unittest.main()
