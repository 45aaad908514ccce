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
# A fenced code block, whose "#" lines are comments of the example, not headings.
CODE_BLOCK = re.compile(r"^```.*?^```[^\n]*$", re.M | re.S)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True, timeout=120).stdout


def pages(pdf):
    info = run("pdfinfo", pdf)
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def words(text):
    return " ".join(text.split())


def guide_text():
    """The guide's source without its code blocks."""
    with open(ARGS.guide, encoding="utf-8") as f:
        return CODE_BLOCK.sub("", f.read())


class PdfDocumentsTest(unittest.TestCase):
    def test_server_pdf_has_every_chapter_title(self):
        self.assertGreater(pages(ARGS.server), 1)
        titles = [t.replace("`", "") for t in re.findall(r"^# (.+)$", guide_text(), re.M)]
        self.assertGreater(len(titles), 5, "the guide's chapters")
        text = words(run("pdftotext", ARGS.server, "-"))
        contents = words(run("pdftotext", "-f", "2", "-l", "2", ARGS.server, "-"))
        self.assertTrue(contents.startswith("Contents"), contents[:80])
        for title in titles:
            self.assertIn(words(title), text, title)
            self.assertIn(words(title), contents, f"{title} in the table of contents")

    def test_server_pdf_is_one_manual_that_opens_with_a_first_lesson(self):
        titles = re.findall(r"^# (.+)$", guide_text(), re.M)
        self.assertEqual(titles[0], "Your first lesson in ten minutes")
        self.assertEqual(len(titles), len(set(titles)), "a chapter twice")
        contents = words(run("pdftotext", "-f", "2", "-l", "2", ARGS.server, "-"))
        self.assertTrue(contents.startswith("Contents Your first lesson in ten minutes"),
                        contents[:80])
        text = words(run("pdftotext", ARGS.server, "-"))
        for window in ("Kestrelwatch -Server", "Server Option", "User Manager", "Navigation",
                       "Engine controls", "Flight recorder", "Set var prec",
                       "Special Var Options", "Transition", "Radar", "Board", "Alert limits",
                       "Debrief"):
            self.assertIn(window, text)
        # What belongs to the developers' documents, not to the operator's.
        for note in ("\\\\?\\", "poll thread", "wineserver", "sending cycle", "docs/"):
            self.assertNotIn(note, text)

    def test_no_heading_is_left_at_the_foot_of_a_page(self):
        headings = {words(t.replace("`", "")) for t in
                    re.findall(r"^#+ (.+)$", guide_text(), re.M)}
        for page in range(3, pages(ARGS.server) + 1):
            lines = [words(line) for line in
                     run("pdftotext", "-layout", "-f", str(page), "-l", str(page), ARGS.server,
                         "-").splitlines() if line.strip()]
            body = [line for line in lines if not re.search(r"page \d+$", line)]
            self.assertTrue(body, f"page {page} is empty")
            self.assertNotIn(body[-1], headings, f"page {page} ends with a heading")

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
