#!/usr/bin/env python3
"""The bytes each member of a GNU ld link map brings into the program, the largest first.

    scripts/size_table.py MAP [PROGRAM] [--top N]

A member is an object file, or an archive's member ("libstdc++.a floating_from_chars.o"); its
bytes are those of its input sections kept in the program's file (code, data, read-only data,
unwind tables, resources; not .bss, the debugging sections or the relocations). The code that
link-time optimisation made of the program's own files is one member, "(the program's own code,
link-time optimised)". The sizes are the same with -s as without: the map is written before the
symbols are stripped.
"""
import argparse
import collections
import os
import re
import sys

# Output sections that take no bytes of the file, or are not the program's content.
SKIPPED = re.compile(r"^\.(bss|debug|zdebug|stab|reloc)")
# " .text   0x00401000   0x54 lib.a(member.o)", or the same without the name (on the line before).
ENTRY = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
LTRANS = re.compile(r"\.ltrans\d*\.ltrans\.o$")


def member_name(origin):
    if LTRANS.search(origin):
        return "(the program's own code, link-time optimised)"
    m = re.match(r"(.*)\((.*)\)$", origin)
    if m:
        return "%s %s" % (os.path.basename(m.group(1)), m.group(2))
    return os.path.basename(origin)


def member_sizes(path):
    sizes = collections.Counter()
    in_memory_map = False
    output = None
    pending = None  # an input section's name on a line of its own
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_memory_map = True
                continue
            if not in_memory_map:
                continue
            if line and not line.startswith(" "):
                output = line.split()[0]
                pending = None
                continue
            if output is None or SKIPPED.match(output):
                continue
            m = ENTRY.match(line)
            if m is None:
                parts = line.split()
                pending = parts[0] if len(parts) == 1 and line.startswith(" .") else None
                continue
            name = m.group(1) or pending
            pending = None
            size = int(m.group(3), 16)
            origin = m.group(4).strip()
            if name is None or not name.startswith(".") or size == 0 or "=" in origin:
                continue
            sizes[member_name(origin)] += size
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("map", help="the link map (ld -Map)")
    parser.add_argument("program", nargs="?", help="the program, for its size")
    parser.add_argument("--top", type=int, default=10, help="how many members (10)")
    args = parser.parse_args()
    sizes = member_sizes(args.map)
    if not sizes:
        print("%s: no input sections found" % args.map, file=sys.stderr)
        return 1
    if args.program:
        print("%s: %s bytes" % (os.path.basename(args.program),
                                format(os.path.getsize(args.program), ",")))
    print("%12s  %s" % ("bytes", "member of %s" % args.map))
    for name, size in sizes.most_common(args.top):
        print("%12s  %s" % (format(size, ","), name))
    print("%12s  all %d members" % (format(sum(sizes.values()), ","), len(sizes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
