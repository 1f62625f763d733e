"""Runs check-layers on small trees of a few files: what crosses a layer, a port-driver
function looked up outside the control, a folder the table does not know.

    check_layers_test.py CHECK_LAYERS
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# A tree every case starts from: each folder of the table with a file that keeps its rules.
CLEAN = {
    "protocol/frames.h": "#pragma once\n",
    "device/link.h": '#include "protocol/frames.h"\n',
    "lnkdrv/lnkdrv.cc": '#include "device/link.h"\n',
    "control/port_driver.cc": '#include "lnkdrv/lnkdrv.h"\n',
    # The control is the one that may look the driver up.
    "control/loader.cc": 'void* f = dlsym(driver, "LNK_Hold");\n',
    "console/screen.cc": '#include "device/link.h"\n#include "layout/grid.h"\n',
    "legends/sheet.cc": '#include "layout/grid.h"\n',
    "tool/host.cc": '#include "control/automation.h"\n#include "legends/sheet.h"\n'
                    'void* f = dlsym(control, "TQX_Hold");\n',
    "tool/window_test.cc": '#include "device/test_support/sim_environment.h"\n',
    "bench/run.cc": '#include "console/screen.h"\n',
    "vmtest/helpers/as.c": "#include <stdio.h>\n",
    "docs/notes.h": '#include "anything/at_all.h"\n',
}


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for name, text in tree.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(run(CLEAN), (0, []))

    def test_each_crossing_is_named(self):
        cases = [
            # A port-driver function looked up around the control, in any folder, tests too.
            ("tool/link_hold.cc",
             'auto h = reinterpret_cast<int (*)()>(dlsym(driver, "LNK_Hold"));\n',
             "tool/link_hold.cc looks up LNK_Hold: reach the driver through the control"),
            ("tool/hold_test.cc", 'dlsym(RTLD_DEFAULT,\n      "LNK_LastReply");\n',
             "tool/hold_test.cc looks up LNK_LastReply: reach the driver through the control"),
            ("cli/hold.cc", 'library.resolve("LNK_Unhold");\n',
             "cli/hold.cc looks up LNK_Unhold: reach the driver through the control"),
            ("bench/hold.cc", 'dlvsym(d, "LNK_Open", "V1");\n',
             "bench/hold.cc looks up LNK_Open: reach the driver through the control"),
            # The folders that were not checked before.
            ("console/screen.cc", '#include "control/port_driver.h"\n',
             "console/screen.cc includes control/port_driver.h"),
            ("legends/sheet.cc", '#include "device/link.h"\n',
             "legends/sheet.cc includes device/link.h"),
            ("tool/host.cc", '#include "control/tq780x_ctrl.h"\n',
             "tool/host.cc includes control/tq780x_ctrl.h"),
            ("tool/host.cc", '#include "lnkdrv/lnkdrv.h"\n', "tool/host.cc includes lnkdrv/lnkdrv.h"),
            ("device/test_support/sim.h", '#include "keyboard/session.h"\n', None),
            ("protocol/sub/deep.cc", '#include "device/link.h"\n',
             "protocol/sub/deep.cc includes device/link.h"),
            # A folder the table does not know is never left out.
            ("gadget/thing.cc", "int x;\n", "gadget/ is not in the table of layers (scripts/check-layers)"),
        ]
        for name, text, said in cases:
            with self.subTest(name=name, said=said):
                tree = dict(CLEAN)
                tree[name] = text
                status, lines = run(tree)
                if said is None:
                    self.assertEqual((status, lines), (0, []))
                else:
                    self.assertEqual((status, lines), (1, [said]))


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
