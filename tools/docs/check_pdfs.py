#!/usr/bin/env python3
"""Reads Server.pdf and Tab.pdf back with poppler (pdfinfo, pdftotext, pdfimages, pdftoppm), as a
PDF reader would: more than one page each, every chapter title of the manual's source in its
text, its pictures embedded, every page rendered; the variable table's header on every page.

  check_pdfs.py --server Server.pdf --guide server_guide.md --tab Tab.pdf
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None
PICTURE = re.compile(r"^!\[[^\]]*\]\(([^)]+)\)\s*$", re.M)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True, timeout=120).stdout


def pages(pdf):
    info = run("pdfinfo", pdf)
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def words(text):
    return " ".join(text.split())


class PdfDocumentsTest(unittest.TestCase):
    def test_server_pdf_has_every_chapter_title(self):
        self.assertGreater(pages(ARGS.server), 1)
        with open(ARGS.guide, encoding="utf-8") as f:
            source = f.read()
        titles = [t.replace("`", "") for t in re.findall(r"^# (.+)$", source, re.M)]
        self.assertGreater(len(titles), 5, "the guide's chapters")
        text = words(run("pdftotext", ARGS.server, "-"))
        contents = words(run("pdftotext", "-f", "2", "-l", "2", ARGS.server, "-"))
        self.assertTrue(contents.startswith("Contents"), contents[:80])
        for title in titles:
            self.assertIn(words(title), text, title)
            self.assertIn(words(title), contents, f"{title} in the table of contents")

    def test_server_pdf_holds_the_guide_pictures(self):
        with open(ARGS.guide, encoding="utf-8") as f:
            named = PICTURE.findall(f.read())
        self.assertGreater(len(named), 5, "pictures named by the guide")
        listed = run("pdfimages", "-list", ARGS.server).splitlines()[2:]
        self.assertGreaterEqual(len([line for line in listed if " image " in line]), len(named))

    def test_every_page_of_both_renders(self):
        for pdf in (ARGS.server, ARGS.tab):
            with tempfile.TemporaryDirectory() as folder:
                run("pdftoppm", "-r", "20", "-png", pdf, os.path.join(folder, "page"))
                rendered = [n for n in os.listdir(folder) if n.endswith(".png")]
                self.assertEqual(len(rendered), pages(pdf), pdf)
                self.assertTrue(all(os.path.getsize(os.path.join(folder, n)) > 0
                                    for n in rendered), pdf)

    def test_tab_pdf_repeats_its_header_on_every_page(self):
        count = pages(ARGS.tab)
        self.assertGreater(count, 1)
        for page in range(1, count + 1):
            text = words(run("pdftotext", "-f", str(page), "-l", str(page), ARGS.tab, "-"))
            for column in ("Row", "Identifier", "Name", "Button", "Simple reading", "Unit"):
                self.assertIn(column, text, f"page {page}")
        text = words(run("pdftotext", ARGS.tab, "-"))
        for name in ("TICK18", "System Time", "Oriented position"):
            self.assertIn(name, text)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--guide", required=True)
    parser.add_argument("--tab", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
