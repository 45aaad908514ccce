"""Fails when a folder of server/ or dialog/ includes a folder that its row of the folders table
in docs/architecture.md does not list, when the include arrows between the program folders run in
a circle, or when a program reaches into another's folders. Each folder of server/, setup/,
dialog/ and tools/ is one node; an #include "..." of a file in another folder is an arrow to that
folder.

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
TABLE = os.path.join("docs", "architecture.md")
# What every folder of the table may include without its row naming it.
EVERYONE_MAY = {"server/res", "dialog"}
HEAD = "|folder|holds|includes|"
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$")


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


def allowed(root):
    """[(folder, {folders it may include})] from the folders table, top row first. A name in the
    includes column is a folder of the table by its path below server/ (`net/cycle`), by its last
    part (`slots`), or by its path from the top (`dialog/win32`)."""
    rows = []
    with open(os.path.join(root, TABLE), encoding="utf-8") as text:
        lines = iter(text.read().splitlines())
    for line in lines:
        if line.replace(" ", "") == HEAD:
            break
    for line in lines:
        m = ROW.match(line.strip())
        if m:
            rows.append((m.group(1), [n.strip(" `") for n in m.group(2).split(",")]))
        elif not line.startswith("|"):
            break
    if not rows:
        raise ValueError(f"{TABLE}: no table of folders ({HEAD})")
    folders = [f for f, _ in rows]

    def folder_named(name):
        for f in [name, "server/" + name] + [f for f in folders if f.endswith("/" + name)]:
            if f in folders:
                return f
        if "/" in name:
            return name
        raise ValueError(f"{TABLE}: no folder named {name}")

    return [(f, {folder_named(n) for n in names if n not in ("", "—")} | EVERYONE_MAY)
            for f, names in rows]


def node(folder, folders):
    """The folder of the table that a source folder belongs to: itself, or the nearest folder
    above it that the table names (server/platform/posix is server/platform's)."""
    while folder and folder not in folders:
        folder = os.path.dirname(folder)
    return folder


def table_problems(root, edges):
    rows = allowed(root)
    may = dict(rows)
    # An include's own folder is a node when a row names it (dialog/win32 beside dialog).
    nodes = set(may) | set().union(*may.values())
    out = []
    order = [f for f, _ in rows]
    for f, uses in rows:
        up = [u for u in uses if u in order and order.index(u) <= order.index(f) and u != f]
        if up:
            out.append(f"{TABLE}: {f} may include {', '.join(sorted(up))}, not below it")
    for (a, b), es in sorted(edges.items()):
        if a.split("/")[0] not in ("server", "dialog"):
            continue
        na, nb = node(a, nodes), node(b, nodes)
        if not na:
            out.append(f"{a} is in no row of {TABLE}: " + "; ".join(es))
        elif na != nb and na in may and nb not in may[na]:
            out.append(f"{na} includes {nb}, which its row of {TABLE} does not list: "
                       + "; ".join(es))
    return out


def problems(root):
    edges = arrows(root)
    out = []
    for group in circles(edges):
        out.append("folders that include each other in a circle: " + ", ".join(group))
        out += ["    " + e for (a, b), es in sorted(edges.items())
                if a in group and b in group for e in es]
    out += table_problems(root, edges)
    for (a, b), es in sorted(edges.items()):
        ta, tb = a.split("/")[0], b.split("/")[0]
        if ta != tb and tb not in MAY_USE[ta]:
            out.append(f"{a} reaches into {b}: " + "; ".join(es))
    return out


if __name__ == "__main__":
    found = problems(sys.argv[1] if len(sys.argv) > 1 else ".")
    print("\n".join(found) if found else "the folders' include arrows run one way")
    sys.exit(1 if found else 0)
