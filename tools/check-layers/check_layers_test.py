#!/usr/bin/env python3
"""The layer check fails on an upward include, on two folders including each other, on a test
including a window room beside or above its own, and on a cycle in its own table; it passes a
tree whose includes go only down."""
import importlib.util
import os
import tempfile
import unittest

_loader = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers.py"))
check_layers = importlib.util.module_from_spec(_loader)
_loader.loader.exec_module(check_layers)

LAYERS = {
    "base": [],
    "mid": ["base"],
    "mid/impl": ["mid"],
    "top": ["mid", "mid/impl"],
}


class LayerCheckTest(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as fh:
                fh.write(text)
        return root

    def test_includes_going_down_pass(self):
        root = self.tree({
            "base/A.h": "#pragma once\n",
            "mid/B.h": '#include "base/A.h"\n',
            "mid/impl/C.cpp": '#include "mid/B.h"\n#include "base/A.h"\n#include <vector>\n',
            "top/D.cpp": '#include "mid/impl/C.h"\n#include "top/E.h"\n',
        })
        self.assertEqual(check_layers.check(root, LAYERS), [])

    def test_faults_name_the_file_line_and_include(self):
        cases = [
            ("base/A.cpp", '#include "mid/B.h"\n', "base/A.cpp:1"),                 # upward
            ("mid/B.cpp", '\n  #  include "mid/impl/C.h"\n', "mid/B.cpp:2"),       # parent into child
            ("mid/impl/C.cpp", '#include "top/D.h"\n', "mid/impl/C.cpp:1"),       # child into the top
        ]
        for path, text, where in cases:
            with self.subTest(path=path):
                faults = check_layers.check(self.tree({path: text}), LAYERS)
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(where), faults[0])

    def test_two_folders_including_each_other_fail(self):
        root = self.tree({"mid/B.h": '#include "base/A.h"\n', "base/A.h": '#include "mid/B.h"\n'})
        faults = check_layers.check(root, LAYERS)
        self.assertEqual([f.split(":")[0] for f in faults], ["base/A.h"])

    def test_a_subfolder_the_table_does_not_name_belongs_to_its_parent(self):
        root = self.tree({"mid/extra/X.cpp": '#include "top/D.h"\n', "top/X.cpp": '#include "mid/other/Y.h"\n'})
        faults = check_layers.check(root, LAYERS)
        self.assertEqual([f.split(":")[0] for f in faults], ["mid/extra/X.cpp"])

    def test_a_test_including_a_room_beside_or_above_its_own_fails(self):
        rooms = {"base": [], "ui/common": ["base"], "ui/one": ["ui/common"], "ui/two": ["ui/common"],
                 "ui": ["ui/one", "ui/two"], "top": ["ui"]}
        root = self.tree({
            "tests/ui/one/A_test.cpp": '#include "ui/one/A.h"\n#include "ui/common/C.h"\n'
                                       '#include "base/B.h"\n#include "top/T.h"\n#include "support/F.h"\n',
            "tests/ui/two/B_test.cpp": '#include "ui/two/B.h"\n#include "ui/one/A.h"\n',    # sideways
            "tests/ui/common/C_test.cpp": '#include "ui/two/B.h"\n',                       # up
            "tests/ui/Every_test.cpp": '#include "ui/one/A.h"\n#include "ui/two/B.h"\n',  # the layer sees all
        })
        faults = check_layers.check(root, rooms)
        self.assertEqual([f.split(": ")[0] for f in faults],
                         ["tests/ui/two/B_test.cpp:2", "tests/ui/common/C_test.cpp:1"])

    def test_a_cycle_in_the_table_is_refused(self):
        with self.assertRaisesRegex(ValueError, "cycle"):
            check_layers.closure({"a": ["b"], "b": ["a"]})

    def test_the_repository_table_has_no_cycle(self):
        check_layers.closure(check_layers.LAYERS)


if __name__ == "__main__":
    unittest.main()
