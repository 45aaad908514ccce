"""The layering check finds a circle of folders and a program that reaches into another, in small
made-up trees, and passes a tree whose arrows run one way."""
import os
import tempfile
import unittest

import check_layering


def tree(files):
    root = tempfile.mkdtemp(prefix="kes-layering-")
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    return root


class CheckLayeringTest(unittest.TestCase):
    def test_arrows_one_way_pass(self):
        root = tree({"server/base/a.h": "", "server/net/b.cpp": '#include "base/a.h"\n',
                     "setup/c.cpp": '#include "dialog/d.h"\n', "dialog/d.h": ""})
        self.assertEqual(check_layering.problems(root), [])

    def test_a_circle_through_three_folders_is_found(self):
        root = tree({"server/a/x.h": '#include "b/y.h"\n', "server/b/y.h": '#include "c/z.h"\n',
                     "server/c/z.h": '#include "a/x.h"\n', "server/d/w.h": '#include "a/x.h"\n'})
        found = check_layering.problems(root)
        self.assertIn("circle: server/a, server/b, server/c", found[0])
        self.assertIn("    server/c/z.h -> server/a/x.h", found)

    def test_setup_reaching_into_server_is_found(self):
        root = tree({"setup/s.cpp": '#include "server/platform/p.h"\n',
                     "server/platform/p.h": ""})
        self.assertEqual(len(check_layering.problems(root)), 1)
        self.assertIn("setup reaches into server/platform", check_layering.problems(root)[0])


if __name__ == "__main__":
    unittest.main()
