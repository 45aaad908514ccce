"""The layering check finds a circle of folders, a program that reaches into another and an include
its folder's row of the table does not list, in small made-up trees, and passes a tree whose
arrows run one way."""
import os
import tempfile
import unittest

import check_layering


# The folders table of a made-up tree: d over a over b over c, and base at the bottom.
TABLE = """## Folders

| folder | holds | includes |
|---|---|---|
| `server/d` | above | a, base |
| `server/a` | the top | b, c, base |
| `server/b` | the middle | c, base |
| `server/c` | the bottom | base |
| `server/net` | the net | base |
| `server/base` | below all | `dialog/win32` |
| `dialog` | the framework | — |

After the table.
"""


def tree(files, table=TABLE):
    root = tempfile.mkdtemp(prefix="kes-layering-")
    files = {"docs/architecture.md": table, **files}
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

    def test_an_include_its_row_does_not_list_is_found(self):
        root = tree({"server/c/z.h": '#include "b/y.h"\n', "server/b/y.h": "",
                     "server/base/p/q.h": '#include "dialog/win32/h.h"\n',
                     "dialog/win32/h.h": "", "server/net/n.h": '#include "dialog/win32/h.h"\n'})
        found = check_layering.problems(root)
        self.assertEqual(len(found), 2, found)
        self.assertIn("server/c includes server/b, which its row", found[0])
        self.assertIn("server/net includes dialog/win32", found[1])

    def test_a_folder_in_no_row_and_a_row_reaching_up_are_found(self):
        root = tree({"server/e/x.h": '#include "base/a.h"\n', "server/base/a.h": ""},
                    TABLE.replace("| b, c, base |", "| b, c, base, a |")
                    .replace("| c, base |", "| a, c, base |"))
        found = check_layering.problems(root)
        self.assertIn("server/b may include server/a, not below it", found[0])
        self.assertIn("server/e is in no row", found[1])


if __name__ == "__main__":
    unittest.main()
