#!/usr/bin/env python3
"""The cost of Document.rebuild_toc() on a long document beside the cost of laying the
same document out: a table of contents of 500 headings at three levels over about
1,000 pages. The rebuild lays its working copy out once (in the output mode, for the
page numbers) and serializes and reloads it a few times; the numbering labels of the
entries come from a walk of the list counters, which lays nothing out. --numbered
numbers the headings, so that the walk runs.

    python3 bench/toc_bench.py [--headings 500] [--pages 1000] [--repeat 3] [--numbered]

Prints the median of each figure over the repetitions, each timed on a document just
opened from the same bytes (so that no layout cache is warm): the rebuild, one layout
(Document.layout), and one PDF (Document.to_pdf, the layout of the output mode and
the PDF writing), and the ratio of the rebuild to two layouts.
"""

import argparse
import pathlib
import re
import statistics
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "python"))

import tavro  # noqa: E402
from docx_builder import package  # noqa: E402

STYLES = "".join(
    f'<w:style w:type="paragraph" w:styleId="Heading{n}"><w:name w:val="heading {n}"/>'
    f'<w:pPr><w:outlineLvl w:val="{n - 1}"/></w:pPr></w:style>' for n in (1, 2, 3))
WORDS = ("river stone window garden lantern harbour meadow quarter ledger compass orchard silver "
         "threshold measure balance journey kettle cinder mirror parcel tower valley winter summer").split()


NUMBERING = ('<w:abstractNum w:abstractNumId="0">' + "".join(
    f'<w:lvl w:ilvl="{k}"><w:numFmt w:val="decimal"/><w:lvlText w:val="{".".join(f"%{j + 1}" for j in range(k + 1))}"/>'
    '</w:lvl>' for k in range(3)) + '</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>')


def toc_document(headings, pages, numbered=False):
    field = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">'
             ' TOC \\o "1-3" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>'
             '<w:r><w:t>stale</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')
    # About 46 lines of text to a page, two lines to a filler paragraph.
    per_heading = max(1, pages * 23 // headings)
    body = [field]
    for i in range(headings):
        level = 1 + i % 3
        numbering = f'<w:numPr><w:ilvl w:val="{level - 1}"/><w:numId w:val="1"/></w:numPr>' if numbered else ""
        body.append(f'<w:p><w:pPr><w:pStyle w:val="Heading{level}"/>{numbering}</w:pPr>'
                    f'<w:r><w:t>Heading {i:04d} {WORDS[i % len(WORDS)]}</w:t></w:r></w:p>')
        for k in range(per_heading):
            text = " ".join(WORDS[(i * 7 + k * 3 + j) % len(WORDS)] for j in range(22))
            body.append(f"<w:p><w:r><w:t>{text}</w:t></w:r></w:p>")
    return package("".join(body), styles=STYLES, numbering=NUMBERING if numbered else None)


def timed(data, work):
    doc = tavro.Document.from_bytes(data)
    start = time.perf_counter()
    result = work(doc)
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--headings", type=int, default=500)
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--numbered", action="store_true",
                        help="number the headings: their labels then come from the list-counter walk")
    args = parser.parse_args()
    data = toc_document(args.headings, args.pages, args.numbered)
    rebuild, layout, pdf = [], [], []
    pages = entries = 0
    for _ in range(args.repeat):
        seconds, report = timed(data, lambda d: d.rebuild_toc())
        rebuild.append(seconds)
        entries = report.entry_count
        seconds, _ = timed(data, lambda d: d.layout())
        layout.append(seconds)
        seconds, drawn = timed(data, lambda d: d.to_pdf())
        pdf.append(seconds)
        pages = len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", drawn))
    r, lay, p = statistics.median(rebuild), statistics.median(layout), statistics.median(pdf)
    print(f"document: {args.headings} {'numbered ' if args.numbered else ''}headings, {pages} pages, "
          f"{len(data) / 1e3:.0f} KB; {entries} entries")
    print(f"rebuild_toc   {r * 1000:9.0f} ms")
    print(f"layout        {lay * 1000:9.0f} ms   (two: {2 * lay * 1000:.0f} ms)")
    print(f"to_pdf        {p * 1000:9.0f} ms")
    print(f"rebuild / two layouts: {r / (2 * lay):.2f}")


if __name__ == "__main__":
    main()
