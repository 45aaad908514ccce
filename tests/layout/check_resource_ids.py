"""Fails when two dialog templates, or two menu commands, of a program's resource.h share a
number: the resource compiler takes both and the program opens the wrong one.

    python3 tests/layout/check_resource_ids.py RESOURCE_H...
"""
import re
import sys

DEFINE = re.compile(r"^#define\s+(IDD?_\w+)\s+(\d+)\s*$", re.M)


def clashes(text):
    """[(kind, number, names)] of the dialog templates (IDD_) and menu commands (ID_) that share
    a number within their kind."""
    seen = {}
    for name, number in DEFINE.findall(text):
        kind = "IDD" if name.startswith("IDD_") else "ID" if name.startswith("ID_") else None
        if kind:
            seen.setdefault((kind, int(number)), []).append(name)
    return [(k, n, names) for (k, n), names in sorted(seen.items()) if len(names) > 1]


def main(paths):
    bad = False
    for path in paths:
        with open(path, encoding="latin-1") as f:
            for kind, number, names in clashes(f.read()):
                print(f"{path}: {', '.join(names)} share {kind} number {number}")
                bad = True
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
