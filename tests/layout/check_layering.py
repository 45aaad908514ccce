"""Fails when the include arrows between the program folders run in a circle, or when a program
reaches into another's folders. Each folder of server/, setup/, dialog/ and tools/ is one node;
an #include "..." of a file in another folder is an arrow to that folder.

    python3 tests/layout/check_layering.py [REPOSITORY]
"""
import os
import re
import sys

TOPS = ("dialog", "server", "setup", "tools")
# Where the build looks for a quoted include, after the including file's own folder.
SEARCH = {
    "server": ["server", "server/res", "."],
    "setup": ["setup", "setup/res", "."],
    "dialog": ["."],
    "tools/pilot": ["tools/pilot", "server", "."],
    "tools": ["server", "setup", "."],
}
# What each program may include besides itself.
MAY_USE = {"server": {"dialog"}, "setup": {"dialog"}, "dialog": set(),
           "tools": {"server", "setup", "dialog"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    found = []
    for top in TOPS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            found += [os.path.relpath(os.path.join(folder, n), root) for n in names
                      if n.endswith((".h", ".cpp"))]
    return sorted(found)


def search_path(path):
    for prefix in sorted(SEARCH, key=len, reverse=True):
        if path == prefix or path.startswith(prefix + "/"):
            return SEARCH[prefix]
    return ["."]


def arrows(root):
    """{(from folder, to folder): [file -> file, ...]} over every resolved include."""
    files = set(sources(root))
    found = {}
    for f in files:
        with open(os.path.join(root, f), encoding="latin-1") as text:
            names = INCLUDE.findall(text.read())
        for name in names:
            candidates = [os.path.dirname(f)] + search_path(f)
            target = next((os.path.normpath(os.path.join(c, name)) for c in candidates
                           if os.path.normpath(os.path.join(c, name)) in files), None)
            if target is None:
                continue  # a system or generated header
            a, b = os.path.dirname(f), os.path.dirname(target)
            if a != b:
                found.setdefault((a, b), []).append(f"{f} -> {target}")
    return found


def circles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


def problems(root):
    edges = arrows(root)
    out = []
    for group in circles(edges):
        out.append("folders that include each other in a circle: " + ", ".join(group))
        out += ["    " + e for (a, b), es in sorted(edges.items())
                if a in group and b in group for e in es]
    for (a, b), es in sorted(edges.items()):
        ta, tb = a.split("/")[0], b.split("/")[0]
        if ta != tb and tb not in MAY_USE[ta]:
            out.append(f"{a} reaches into {b}: " + "; ".join(es))
    return out


if __name__ == "__main__":
    found = problems(sys.argv[1] if len(sys.argv) > 1 else ".")
    print("\n".join(found) if found else "the folders' include arrows run one way")
    sys.exit(1 if found else 0)
