#!/usr/bin/env python3
"""PDF output of a document of a thousand pages, before and after a one-paragraph edit.

    python3 bench/incremental_bench.py BUILD_DIR [--pages N] [--rounds N] [--at FRACTION]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON in which `ninja _tavro` has run
(Release, for figures worth keeping). Not part of any test run.

The document: chapters (heading 1), sections (heading 2) and body paragraphs of 8 to 260
words in Carlito on Letter pages, as bench/long_documents.py writes them, without lists
(numbered paragraphs are laid out afresh every time, and so would hide what reuse
saves). Each round, in a child process that opened the document (not timed):

1. first: `to_pdf()` with a new output engine: every paragraph laid out, every page
   paginated, then the writer;
2. edited: the text of one run of a body paragraph at FRACTION of the body is changed
   (a word replaced by another of the same length, as typing does), then `to_pdf()`
   again: the output engine keeps the laid-out paragraphs and its last pagination, and
   the writer the compressed content stream of every page (pdf/page_content_cache.h);
3. repeat: `to_pdf()` once more without an edit: the layout is cached and every page's
   stream is taken as it was, so this is the writer's part that no reuse saves (the
   fonts subset again, the structure tree, the page objects, the file itself).

The baseline of the second figure is the first: the aim is edited <= first / 10. The
third figure bounds what reuse can reach; the second less the third (the layout after
the edit and the pages it changed) is printed as well. The best round of each is
kept; the page count is the PDF's. Where the engine keeps its last
pagination, a paragraph that lies on a kept page is not laid out at all: only the
stretch from the page before the edit to where pagination meets the kept pages again
is, so the layout part after an edit is a few pages' worth. The kept pages count
against the engine's 64 MiB budget at their packed size (layout/cache/compact_page.h:
one byte string per page instead of a tree of items), and the kept body items at the
bytes a save writes of them, so the default document keeps its pages (dense pages
pack to about 25 KB each); laid-out paragraphs give way to them. `--pages 1400` shows
a document past the 1,024-page limit, which keeps no pages: every paragraph is laid
out again through the paragraph cache.
"""

import argparse
import io
import json
import pathlib
import random
import subprocess
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import layout_fidelity  # noqa: E402  (the module site)
import long_documents as ld  # noqa: E402

TARGET_RATIO = 10.0

CHILD = r"""
import json, sys, time
sys.path.insert(0, sys.argv[1])
import tavro
document = tavro.Document.open(sys.argv[2])
at = float(sys.argv[3])

def timed(call):
    wall = time.perf_counter()
    out = call()
    return out, time.perf_counter() - wall

first, first_wall = timed(document.to_pdf)
body = [p for p in document.paragraphs if p.runs and len(p.runs[0].text) > 12]
target = body[int(len(body) * at)]
run = target.runs[0]
text = run.text
# One word replaced by another of the same length.
run.text = text[:4] + ("X" * 4) + text[8:]
edited, edited_wall = timed(document.to_pdf)
repeat, repeat_wall = timed(document.to_pdf)
pages = first.count(b"/Type /Page") - first.count(b"/Type /Pages")
print(json.dumps({"first": first_wall, "edited": edited_wall, "repeat": repeat_wall, "pages": pages,
                  "same_size": len(first) == len(edited), "repeat_same": repeat == edited}))
"""


def build_document(pages, seed="incremental"):
    """A .docx of about `pages` pages: headings and body paragraphs, no lists."""
    kind = ld.KINDS["carlito"]
    rng = random.Random(seed)
    width = kind.page[0] - kind.margins[1] - kind.margins[3]
    scale = (width / (1440 * 6.5)) * (22 / kind.size) ** 2
    target_words = int(pages * ld.WORDS_PER_PAGE_11PT * scale * 259 / 240 * 240 / kind.line)
    blocks, words, chapter = [], 0, 0
    while words < target_words:
        chapter += 1
        blocks.append(ld._paragraph("Heading1", ld._run(f"Chapter {chapter}: " + " ".join(ld._words(rng, 3)).title())))
        for section in range(rng.randint(2, 5)):
            blocks.append(ld._paragraph("Heading2", ld._run(f"{chapter}.{section + 1} " +
                                                            " ".join(ld._words(rng, rng.randint(2, 6))))))
            for _ in range(rng.randint(3, 9)):
                n = rng.choice((rng.randint(8, 40), rng.randint(40, 120), rng.randint(120, 260)))
                blocks.append(ld._paragraph(None, ld._body_runs(rng, n, False)))
                words += n
    top, right, bottom, left = kind.margins
    sect = (f'<w:sectPr><w:pgSz w:w="{kind.page[0]}" w:h="{kind.page[1]}"/>'
            f'<w:pgMar w:top="{top}" w:right="{right}" w:bottom="{bottom}" w:left="{left}" '
            f'w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="720"/></w:sectPr>')
    document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<w:document xmlns:w="{ld.W_NS}" xmlns:r="{ld.R_NS}"><w:body>{"".join(blocks)}{sect}'
                f'</w:body></w:document>')
    out = io.BytesIO()
    parts = [("[Content_Types].xml", ld.CONTENT_TYPES), ("_rels/.rels", ld.ROOT_RELS),
             ("word/_rels/document.xml.rels", ld.DOCUMENT_RELS), ("word/document.xml", document),
             ("word/styles.xml", ld.styles_xml(kind)), ("word/numbering.xml", ld.numbering_xml(kind, 0)),
             ("word/settings.xml", ld.SETTINGS)]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name, xml in parts:
            package.writestr(zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0)), xml,
                             compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue(), len(blocks)


def our_round(site, path, at):
    run = subprocess.run([sys.executable, "-c", CHILD, str(site), str(path), str(at)], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"incremental_bench: the child failed:\n{run.stderr}")
    return json.loads(run.stdout.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    # The word count per page is an estimate: 1150 asked for makes a little over 1000.
    parser.add_argument("--pages", type=int, default=1150)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--at", type=float, default=0.5, help="where the edited paragraph stands (0 to 1)")
    parser.add_argument("--work", type=pathlib.Path, default=None)
    args = parser.parse_args()
    build = args.build.resolve()
    site = layout_fidelity.tavro_site(build)
    work = (args.work or build / "incremental-bench").resolve()
    work.mkdir(parents=True, exist_ok=True)
    data, blocks = build_document(args.pages)
    path = work / f"incremental-{args.pages}.docx"
    path.write_bytes(data)
    rounds = [our_round(site, path, args.at) for _ in range(args.rounds)]
    best = {key: min(r[key] for r in rounds) for key in ("first", "edited", "repeat")}
    print(f"document: {path} ({blocks} body paragraphs, {rounds[0]['pages']} pages)")
    print(f"to_pdf, new engine:        {best['first'] * 1000:9.1f} ms")
    print(f"to_pdf after a one-paragraph edit: {best['edited'] * 1000:9.1f} ms "
          f"(first / edited = {best['first'] / best['edited']:.1f}; aim at least {TARGET_RATIO:.0f})")
    print(f"to_pdf again without an edit (layout and page streams kept): {best['repeat'] * 1000:9.1f} ms")
    print(f"after the edit, less that: {(best['edited'] - best['repeat']) * 1000:.1f} ms "
          f"(the layout of the edit and the pages it changed)")
    if not all(r["repeat_same"] for r in rounds):
        sys.exit("incremental_bench: a repeated to_pdf gave another file")

if __name__ == "__main__":
    main()
