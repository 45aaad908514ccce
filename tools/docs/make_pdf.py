#!/usr/bin/env python3
"""Writes a plain A4 PDF from our own documents, with the PDF base fonts (Helvetica, Courier):
either from Markdown-like text (headings, paragraphs, bullets, code blocks, tables) or from a
tab-separated table. Needs nothing but Python.

  make_pdf.py --title TITLE --out FILE.pdf doc.md [more.md ...]
  make_pdf.py --title TITLE --out FILE.pdf --table rows.tsv [--intro TEXT]
"""

import argparse
import re
import zlib

PAGE_W, PAGE_H = 595, 842
MARGIN_X, MARGIN_TOP, MARGIN_BOTTOM = 56, 60, 56

# Helvetica's advance widths (per 1000 units) for the printable ASCII characters.
_HELV = [278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
         556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
         1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
         667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
         333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
         556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584]

FONTS = {"R": "Helvetica", "B": "Helvetica-Bold", "M": "Courier"}

REPLACE = {"\u2192": "->", "\u2190": "<-", "\u2264": "<=", "\u2265": ">=", "\u2248": "~",
           "\u2212": "-", "\u00a0": " "}


def to_ansi(text):
    for a, b in REPLACE.items():
        text = text.replace(a, b)
    return text.encode("cp1252", errors="replace")


def width(text, font, size):
    if font == "M":
        return 600 * len(text) * size / 1000
    scale = 1.08 if font == "B" else 1.0
    return sum(_HELV[ord(c) - 32] if 32 <= ord(c) < 127 else 556 for c in text) * size * scale / 1000


def plain(text):
    """Inline Markdown to plain text: code marks, emphasis and links."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("`", "").replace("**", "")
    return re.sub(r"(?<!\w)_([^_]+)_(?!\w)", r"\1", text)


def wrap(text, font, size, room):
    lines, line = [], ""
    for word in text.split():
        candidate = f"{line} {word}" if line else word
        if line and width(candidate, font, size) > room:
            lines.append(line)
            line = word
        else:
            line = candidate
    if line:
        lines.append(line)
    return lines or [""]


class Writer:
    def __init__(self, title):
        self.title = title
        self.pages = []
        self.ops = None
        self.y = 0
        self.new_page()

    def new_page(self):
        self.ops = []
        self.pages.append(self.ops)
        self.y = PAGE_H - MARGIN_TOP
        number = len(self.pages)
        self.text(MARGIN_X, 30, f"{self.title} - page {number}", "R", 8)

    def room(self, height):
        if self.y - height < MARGIN_BOTTOM:
            self.new_page()

    def text(self, x, y, text, font, size, grey=0.0):
        raw = to_ansi(text).replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
        self.ops.append(b"BT %.2f g /F%s %d Tf %.2f %.2f Td (" % (grey, font.encode(), size, x, y)
                        + raw + b") Tj ET")

    def line(self, text, font="R", size=10, indent=0, gap=None):
        gap = gap or size * 1.35
        self.room(gap)
        self.y -= gap
        self.text(MARGIN_X + indent, self.y, text, font, size)

    def paragraph(self, text, font="R", size=10, indent=0, first=""):
        room = PAGE_W - 2 * MARGIN_X - indent
        for k, part in enumerate(wrap(text, font, size, room)):
            if k == 0 and first:
                self.room(size * 1.35)
                self.text(MARGIN_X + indent - 10, self.y - size * 1.35, first, font, size)
            self.line(part, font, size, indent)

    def space(self, points):
        self.y -= points

    def render(self, path):
        objects = []

        def add(body):
            objects.append(body)
            return len(objects)

        font_ids = {key: add(b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding "
                             b"/WinAnsiEncoding >>" % name.encode())
                    for key, name in FONTS.items()}
        fonts = b" ".join(b"/F%s %d 0 R" % (k.encode(), v) for k, v in font_ids.items())
        pages_id = len(objects) + 1 + 2 * len(self.pages)
        kids = []
        for ops in self.pages:
            stream = zlib.compress(b"\n".join(ops), 9)
            content = add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream)
                          + stream + b"\nendstream")
            kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d "
                            b"0 R /Resources << /Font << %s >> >> >>"
                            % (pages_id, PAGE_W, PAGE_H, content, fonts)))
        assert add(b"<< /Type /Pages /Kids [%s] /Count %d >>"
                   % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))) == pages_id
        catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
        info = add(b"<< /Title (" + to_ansi(self.title) + b") /Producer (KES make_pdf.py) >>")
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, body in enumerate(objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
        out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
        out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
                % (len(objects) + 1, catalog, info, xref))
        with open(path, "wb") as f:
            f.write(out)


def render_markdown(writer, source):
    lines = source.splitlines()
    k = 0
    paragraph = []

    def flush():
        if paragraph:
            writer.paragraph(plain(" ".join(paragraph)))
            writer.space(4)
            paragraph.clear()

    while k < len(lines):
        line = lines[k].rstrip()
        if line.startswith("```"):
            flush()
            k += 1
            while k < len(lines) and not lines[k].startswith("```"):
                writer.line(lines[k].rstrip(), "M", 8, indent=10, gap=10)
                k += 1
            writer.space(6)
        elif line.startswith("#"):
            flush()
            level = len(line) - len(line.lstrip("#"))
            size = {1: 18, 2: 14}.get(level, 11)
            writer.room(size * 3)
            writer.space(size * 0.6)
            writer.paragraph(plain(line.lstrip("#").strip()), "B", size)
            writer.space(4)
        elif re.match(r"^\s*([-*]|\d+\.)\s", line):
            flush()
            indent = len(line) - len(line.lstrip())
            marker, text = line.strip().split(None, 1)
            while k + 1 < len(lines) and lines[k + 1].startswith(" " * (indent + 2)) and \
                    lines[k + 1].strip() and not re.match(r"^\s*([-*]|\d+\.)\s", lines[k + 1]):
                k += 1
                text += " " + lines[k].strip()
            writer.paragraph(plain(text), indent=18 + indent * 4,
                             first="-" if marker in "-*" else marker)
        elif line.startswith("|"):
            flush()
            rows = []
            while k < len(lines) and lines[k].startswith("|"):
                cells = [plain(c.strip()) for c in lines[k].strip().strip("|").split("|")]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells if c):
                    rows.append(cells)
                k += 1
            k -= 1
            render_rows(writer, rows, 9)
            writer.space(6)
        elif not line.strip():
            flush()
        else:
            paragraph.append(line.strip())
        k += 1
    flush()


def render_rows(writer, rows, size):
    """A table: columns as wide as their widest cell allows, long cells wrapped."""
    if not rows:
        return
    columns = max(len(r) for r in rows)
    rows = [r + [""] * (columns - len(r)) for r in rows]
    room = PAGE_W - 2 * MARGIN_X
    natural = [max(width(r[c], "R", size) for r in rows) + 8 for c in range(columns)]
    total = sum(natural)
    widths = natural if total <= room else [room * n / total for n in natural]
    for index, row in enumerate(rows):
        font = "B" if index == 0 else "R"
        parts = [wrap(cell, font, size, max(20, w - 8)) for cell, w in zip(row, widths)]
        height = max(len(p) for p in parts) * size * 1.3
        writer.room(height + 2)
        top = writer.y
        for line_no in range(max(len(p) for p in parts)):
            x = MARGIN_X
            for p, w in zip(parts, widths):
                if line_no < len(p):
                    writer.text(x, top - (line_no + 1) * size * 1.3, p[line_no], font, size)
                x += w
        writer.y = top - height - 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--title", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--table")
    parser.add_argument("--intro", action="append", default=[])
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()
    writer = Writer(args.title)
    writer.paragraph(args.title, "B", 20)
    writer.space(10)
    for text in args.intro:
        writer.paragraph(text)
        writer.space(4)
    for source in args.sources:
        with open(source, encoding="utf-8") as f:
            render_markdown(writer, f.read())
    if args.table:
        with open(args.table, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        if len(rows) <= 1:
            raise SystemExit(f"{args.table} holds no rows")
        render_rows(writer, rows, 8)
    writer.render(args.out)


if __name__ == "__main__":
    main()
