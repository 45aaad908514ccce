#!/usr/bin/env python3
"""Writes the A4 PDFs that Setup installs, with ReportLab (Debian's python3-reportlab):

  make_pdf.py --title TITLE --out FILE.pdf doc.md [more.md ...]
      a manual: a title page, a table of contents and a chapter for every "#" heading of the
      Markdown-like sources (headings, paragraphs, bullets, code blocks, tables and pictures
      written ![caption](file.png), the file found beside the source that names it)
  make_pdf.py --title TITLE --out FILE.pdf --table rows.tsv [--intro TEXT]
      a tab-separated table, its first row the header repeated on every page
"""

import argparse
import os
import re
import sys
from xml.sax.saxutils import escape

try:
    from reportlab.lib import colors
    from reportlab.lib.enums import TA_CENTER
    from reportlab.lib.pagesizes import A4
    from reportlab.lib.styles import ParagraphStyle, getSampleStyleSheet
    from reportlab.lib.units import mm
    from reportlab.platypus import (Image, KeepTogether, LongTable, PageBreak, Paragraph,
                                    Preformatted, SimpleDocTemplate, Spacer, TableStyle)
    from reportlab.platypus.tableofcontents import TableOfContents
except ImportError:
    sys.exit("make_pdf.py needs ReportLab: install python3-reportlab (scripts/install-deps.sh)")

MARGIN = 20 * mm
FRAME_W = A4[0] - 2 * MARGIN
FRAME_H = A4[1] - 2 * MARGIN
# A screenshot pixel on paper: 0.6 pt keeps a 800-pixel window inside the frame's width.
PIXEL = 0.6

# Characters the PDF base fonts lack, written as their nearest ASCII.
REPLACE = {"\u2192": "->", "\u2190": "<-", "\u2264": "<=", "\u2265": ">=", "\u2248": "~",
           "\u2212": "-", "\u00a0": " "}

BASE = getSampleStyleSheet()
STYLES = {
    "title": ParagraphStyle("title", BASE["Title"], fontSize=28, leading=34, spaceAfter=18),
    "subtitle": ParagraphStyle("subtitle", BASE["Normal"], fontSize=13, leading=17,
                               alignment=TA_CENTER),
    "toc": ParagraphStyle("toc", BASE["Heading1"], fontSize=18, spaceAfter=12),
    # A heading keeps with what follows it, so that none is left at the foot of a page.
    "h1": ParagraphStyle("h1", BASE["Heading1"], fontSize=18, leading=22, spaceAfter=10,
                         keepWithNext=1),
    "h2": ParagraphStyle("h2", BASE["Heading2"], fontSize=13, leading=16, spaceBefore=10,
                         keepWithNext=1),
    "h3": ParagraphStyle("h3", BASE["Heading3"], fontSize=11, leading=14, spaceBefore=8,
                         keepWithNext=1),
    "body": ParagraphStyle("body", BASE["BodyText"], fontSize=10, leading=13.5, spaceAfter=5),
    "bullet": ParagraphStyle("bullet", BASE["BodyText"], fontSize=10, leading=13.5,
                             spaceAfter=3),
    "code": ParagraphStyle("code", BASE["Code"], fontSize=8, leading=10, spaceAfter=6,
                           backColor=colors.HexColor("#f2f2f2"), borderPadding=3),
    "caption": ParagraphStyle("caption", BASE["Italic"], fontSize=9, leading=11,
                              alignment=TA_CENTER, spaceBefore=3, spaceAfter=10),
    "cell": ParagraphStyle("cell", BASE["BodyText"], fontSize=8, leading=9.5),
    "head": ParagraphStyle("head", BASE["BodyText"], fontName="Helvetica-Bold", fontSize=8,
                           leading=9.5),
}
BULLET = re.compile(r"^(\s*)([-*]|\d+\.)\s+(.*)")
PICTURE = re.compile(r"^!\[([^\]]*)\]\(([^)]+)\)\s*$")


def ascii_safe(text):
    for a, b in REPLACE.items():
        text = text.replace(a, b)
    return text


def inline(text):
    """Inline Markdown to ReportLab's paragraph markup: code, bold, emphasis and links."""
    parts = re.split(r"(`[^`]*`)", ascii_safe(text))
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) >= 2:
            out.append(f'<font face="Courier">{escape(part[1:-1])}</font>')
            continue
        part = escape(re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", part))
        part = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", part)
        part = re.sub(r"(?<!\w)_([^_]+)_(?!\w)", r"<i>\1</i>", part)
        out.append(part)
    return "".join(out)


def plain(text):
    return re.sub(r"<[^>]+>", "", inline(text)).replace("&amp;", "&").replace(
        "&lt;", "<").replace("&gt;", ">")


class Manual(SimpleDocTemplate):
    """Notes every chapter and section heading in the table of contents."""

    def afterFlowable(self, flowable):
        level = getattr(flowable, "toc_level", None)
        if level is not None:
            key = f"h{id(flowable)}"
            self.canv.bookmarkPage(key)
            self.canv.addOutlineEntry(flowable.getPlainText(), key, level)
            self.notify("TOCEntry", (level, flowable.getPlainText(), self.page, key))


def heading(text, level):
    style = STYLES[f"h{min(level, 3)}"]
    p = Paragraph(inline(text), style)
    if level <= 2:
        p.toc_level = level - 1
    return p


def picture(path, caption):
    if not os.path.isfile(path):
        raise SystemExit(f"the picture {path} is missing (make pictures writes them)")
    image = Image(path)
    w, h = image.imageWidth * PIXEL, image.imageHeight * PIXEL
    scale = min(1.0, FRAME_W / w, FRAME_H * 0.7 / h)
    image.drawWidth, image.drawHeight = w * scale, h * scale
    return KeepTogether([image, Paragraph(inline(caption), STYLES["caption"])])


def table(rows, header_style, cell_style, widths=None):
    columns = max(len(r) for r in rows)
    rows = [r + [""] * (columns - len(r)) for r in rows]
    cells = [[Paragraph(inline(c), header_style if i == 0 else cell_style) for c in r]
             for i, r in enumerate(rows)]
    if widths is None:
        natural = [max(len(plain(r[c])) for r in rows) + 2 for c in range(columns)]
        widths = [FRAME_W * n / sum(natural) for n in natural]
    t = LongTable(cells, colWidths=widths, repeatRows=1)
    t.setStyle(TableStyle([
        ("BACKGROUND", (0, 0), (-1, 0), colors.HexColor("#d9e2f0")),
        ("LINEBELOW", (0, 0), (-1, 0), 0.8, colors.black),
        ("LINEBELOW", (0, 1), (-1, -1), 0.25, colors.HexColor("#bbbbbb")),
        ("VALIGN", (0, 0), (-1, -1), "TOP"),
        ("TOPPADDING", (0, 0), (-1, -1), 2), ("BOTTOMPADDING", (0, 0), (-1, -1), 2),
    ]))
    return t


def markdown(source, first_chapter):
    """The flowables of one Markdown-like file; each "#" heading starts a new page."""
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    folder = os.path.dirname(os.path.abspath(source))
    story, para = [], []
    started = not first_chapter

    def flush():
        if para:
            story.append(Paragraph(inline(" ".join(para)), STYLES["body"]))
            para.clear()

    k = 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("```"):
            flush()
            k += 1
            block = []
            while k < len(lines) and not lines[k].startswith("```"):
                block.append(ascii_safe(lines[k]))
                k += 1
            story.append(Preformatted("\n".join(block), STYLES["code"]))
        elif line.startswith("#"):
            flush()
            level = len(line) - len(line.lstrip("#"))
            if level == 1:
                if started:
                    story.append(PageBreak())
                started = True
            story.append(heading(line[level:].strip(), level))
        elif PICTURE.match(line):
            flush()
            caption, path = PICTURE.match(line).groups()
            story.append(picture(os.path.join(folder, path), caption))
        elif BULLET.match(line):
            flush()
            indent, _, text = BULLET.match(line).groups()
            depth = len(indent) // 2
            text = [text]
            while k + 1 < len(lines) and lines[k + 1].strip() and \
                    lines[k + 1].startswith(" " * (len(indent) + 2)) and \
                    not BULLET.match(lines[k + 1]):
                k += 1
                text.append(lines[k].strip())
            story.append(Paragraph(inline(" ".join(text)), STYLES["bullet"],
                                   bulletText="\u2022"))
            story[-1].style = ParagraphStyle(f"bullet{depth}", STYLES["bullet"],
                                             leftIndent=14 + 14 * depth,
                                             bulletIndent=4 + 14 * depth)
        elif line.startswith("|"):
            flush()
            rows = []
            while k < len(lines) and lines[k].startswith("|"):
                cells = [c.strip() for c in lines[k].strip().strip("|").split("|")]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                k += 1
            k -= 1
            story.append(table(rows, STYLES["head"], STYLES["cell"]))
            story.append(Spacer(1, 6))
        elif not line.strip():
            flush()
        else:
            para.append(line.strip())
        k += 1
    flush()
    return story


def footer(title):
    def draw(canvas, doc):
        canvas.saveState()
        canvas.setFont("Helvetica", 8)
        canvas.setFillColor(colors.grey)
        canvas.drawString(MARGIN, 12 * mm, ascii_safe(title))
        canvas.drawRightString(A4[0] - MARGIN, 12 * mm, f"page {doc.page}")
        canvas.restoreState()
    return draw


def title_page(title, intro):
    story = [Spacer(1, 70 * mm), Paragraph(escape(ascii_safe(title)), STYLES["title"])]
    for text in intro:
        story.append(Paragraph(inline(text), STYLES["subtitle"]))
        story.append(Spacer(1, 4))
    return story


def write_manual(args):
    toc = TableOfContents()
    toc.levelStyles = [ParagraphStyle("toc1", fontName="Helvetica-Bold", fontSize=11,
                                      leading=16, leftIndent=0),
                       ParagraphStyle("toc2", fontName="Helvetica", fontSize=9.5, leading=12,
                                      leftIndent=16)]
    story = title_page(args.title, args.intro)
    story += [PageBreak(), Paragraph("Contents", STYLES["toc"]), toc, PageBreak()]
    for index, source in enumerate(args.sources):
        if index:
            story.append(PageBreak())
        story += markdown(source, first_chapter=True)
    doc = Manual(args.out, pagesize=A4, leftMargin=MARGIN, rightMargin=MARGIN,
                 topMargin=MARGIN, bottomMargin=MARGIN, title=args.title, author="KES",
                 pageCompression=1)
    draw = footer(args.title)
    doc.multiBuild(story, onLaterPages=draw)


def write_table(args):
    with open(args.table, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if len(rows) <= 1:
        raise SystemExit(f"{args.table} holds no rows")
    story = [Paragraph(escape(ascii_safe(args.title)), STYLES["h1"])]
    story += [Paragraph(inline(text), STYLES["body"]) for text in args.intro]
    story.append(Spacer(1, 6))
    columns = max(len(r) for r in rows)
    # The row, the identifier and the type button are short; the name, the reading and the unit
    # share the rest.
    short = [12 * mm, 20 * mm, 14 * mm]  # "Row", "Identifier", "Button" whole on one line
    rest = FRAME_W - sum(short)
    widths = [short[0], short[1], rest * 0.42, short[2], rest * 0.33, rest * 0.25][:columns]
    story.append(table(rows, STYLES["head"], STYLES["cell"], widths[:columns]))
    doc = SimpleDocTemplate(args.out, pagesize=A4, leftMargin=MARGIN, rightMargin=MARGIN,
                            topMargin=MARGIN, bottomMargin=MARGIN, title=args.title, author="KES",
                            pageCompression=1)
    draw = footer(args.title)
    doc.build(story, onFirstPage=draw, onLaterPages=draw)


def main():
    parser = argparse.ArgumentParser(description="Writes Server.pdf and Tab.pdf.")
    parser.add_argument("--title", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--table", help="a tab-separated table in place of Markdown sources")
    parser.add_argument("--intro", action="append", default=[],
                        help="a paragraph under the title (repeatable)")
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()
    if args.table:
        write_table(args)
    elif args.sources:
        write_manual(args)
    else:
        parser.error("give Markdown sources or --table")


if __name__ == "__main__":
    main()
