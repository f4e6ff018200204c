#!/usr/bin/env python3
"""Laying out a document of a thousand pages, against LibreOffice converting it to PDF.

    python3 bench/layout_bench.py BUILD_DIR [--pages N] [--kind NAME] [--source generated|corpus]
                                  [--rounds N] [--corpus DIR] [--work DIR]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON in which `ninja _tavro` has run
(Release, for figures worth keeping). Not part of any test run; LibreOffice and
poppler's tools are installed with apt-get the first time, for this script only, and
LibreOffice runs isolated as in layout_fidelity.py (only the fonts of fonts/, a
profile of its own under --work, by default BUILD_DIR/layout-fidelity).

The document: by default one that bench/long_documents.py writes (--kind, --pages
pages of headings, paragraphs and lists); with --source corpus, the one that
document_bench.py builds (the paragraphs and tables of a corpus document repeated, about
40 paragraphs per page). Each round, in turn:

1. ours: a child process opens the document (not timed), then `Document.layout()` is
   timed, wall clock and CPU; its peak memory is the child's high-water mark during the
   layout (reset after the open through /proc/self/clear_refs) less its resident size
   before it, the memory the layout itself takes on top of the opened document;
2. LibreOffice: `soffice --headless --convert-to pdf` of the same file, a whole run from
   start to exit, wall clock and the CPU time of soffice and its children.

The best round of each is kept. LibreOffice's start-up alone (the conversion of a
one-paragraph document, measured once) is printed too, beside its conversion less that.
Printed: the page counts of both, our milliseconds per page, the peak memory and the
ratio of LibreOffice's time to ours (the aim: at least 20).
"""

import argparse
import atexit
import io
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import layout_fidelity  # noqa: E402  (LibreOffice isolated, the module site)
import long_documents  # noqa: E402

TARGET_RATIO = 20.0

# What every timing child runs first: the module of the measured build, a reader of
# its own memory figures, and the opened document.
CHILD_PRELUDE = r"""
import json, sys, time
sys.path.insert(0, sys.argv[1])
import tavro

def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key):
            return int(line.split()[1]) * 1024

document = tavro.Document.open(sys.argv[2])
"""

CHILD = CHILD_PRELUDE + r"""
opened = status("VmRSS:")
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
base = status("VmRSS:")
wall = time.perf_counter()
cpu = time.process_time()
fragments = document.layout()
cpu = time.process_time() - cpu
wall = time.perf_counter() - wall
peak = status("VmHWM:") - base
pages = 0
while document.layout_page(pages) is not None:
    pages += 1
print(json.dumps({"wall": wall, "cpu": cpu, "peak": peak, "opened": opened, "pages": pages,
                  "fragments": len(fragments)}))
"""


def our_round(site, path):
    """One layout in a child: its figures, or the error it raised."""
    run = subprocess.run([sys.executable, "-c", CHILD, str(site), str(path)], capture_output=True, text=True)
    if run.returncode != 0:
        lines = run.stderr.strip().splitlines()
        how = lines[-1] if lines else f"exit status {run.returncode}"
        return {"error": how, "unavailable": "NotImplementedError" in how}
    return json.loads(run.stdout.strip().splitlines()[-1])


def small_document():
    """A one-paragraph document, for LibreOffice's start-up."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(long_documents.build_long_document("carlito", 1))) as source, \
            zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as small:
        for info in source.infolist():
            data = source.read(info)
            if info.filename == "word/document.xml":
                text = data.decode("utf-8")
                start = text.index("<w:body>") + len("<w:body>")
                text = text[:start] + "<w:p><w:r><w:t>Start-up.</w:t></w:r></w:p>" + text[text.index("<w:sectPr>"):]
                data = text.encode("utf-8")
            small.writestr(info, data)
    return out.getvalue()


def convert_round(office, path, outdir):
    """(wall, CPU) seconds of one whole conversion, and the PDF's page count."""
    timed = office.convert([path], outdir, timeout=1800)
    if timed is None:
        sys.exit("layout_bench: LibreOffice did not finish the conversion in 30 minutes")
    pdf = outdir / f"{path.stem}.pdf"
    pages = layout_fidelity.pdf_page_count(pdf)
    pdf.unlink()
    return timed, pages


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--pages", type=int, default=1100)
    parser.add_argument("--kind", default="carlito", choices=sorted(long_documents.KINDS))
    parser.add_argument("--source", default="generated", choices=("generated", "corpus"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--work", type=pathlib.Path)
    args = parser.parse_args()
    build = args.build.resolve()
    work = (args.work or build / "layout-fidelity").resolve()
    version = layout_fidelity.ensure_libreoffice()
    office = layout_fidelity.LibreOffice(work)
    site = layout_fidelity.tavro_site(build)

    if args.source == "generated":
        data = long_documents.build_long_document(args.kind, args.pages)
        label = f"generated ({args.kind}, about {args.pages} pages)"
    else:
        import document_bench
        data, paragraphs, tables = document_bench.build_large_document(args.corpus, args.pages)
        label = f"corpus content repeated ({paragraphs} paragraphs, {tables} tables)"
    bench_dir = pathlib.Path(tempfile.mkdtemp(prefix="layout_bench_", dir=work))
    atexit.register(shutil.rmtree, bench_dir, ignore_errors=True)
    path = bench_dir / "large.docx"
    path.write_bytes(data)
    small = bench_dir / "small.docx"
    small.write_bytes(small_document())
    outdir = bench_dir / "pdf"
    outdir.mkdir()

    # The first start of a profile sets it up: once before the timing, and once more
    # for LibreOffice's start-up alone.
    convert_round(office, small, outdir)
    (startup_wall, startup_cpu), _ = convert_round(office, small, outdir)

    ours, theirs = [], []
    lo_pages = None
    for _ in range(args.rounds):
        ours.append(our_round(site, path))
        timed, lo_pages = convert_round(office, path, outdir)
        theirs.append(timed)
        if ours[-1].get("unavailable"):
            break
    lo_wall = min(t[0] for t in theirs)
    lo_cpu = min(t[1] for t in theirs)

    print(f"{version}; document: {label}, {len(data) / (1 << 20):.1f} MB; best of {len(theirs)} rounds")
    print(f"  LibreOffice, whole conversion to PDF: {lo_pages} pages, {lo_wall:.2f} s wall, {lo_cpu:.2f} s CPU "
          f"(its start-up alone {startup_wall:.2f} s wall; conversion less start-up {lo_wall - startup_wall:.2f} s)")
    failures = [r for r in ours if "error" in r]
    if failures:
        print(f"  tavro layout(): {failures[0]['error']}")
        return
    wall = min(r["wall"] for r in ours)
    cpu = min(r["cpu"] for r in ours)
    peak = min(r["peak"] for r in ours)
    pages = ours[0]["pages"]
    if pages < 1000 or lo_pages < 1000:
        print(f"  (fewer than 1,000 pages: raise --pages)")
    print(f"  tavro layout(): {pages} pages, {ours[0]['fragments']} fragments, {wall * 1000:.0f} ms wall, "
          f"{cpu * 1000:.0f} ms CPU, {wall * 1000 / pages:.3f} ms per page")
    print(f"  tavro peak memory of the layout: {peak / (1 << 20):.1f} MB above the opened document "
          f"({ours[0]['opened'] / (1 << 20):.1f} MB resident after the open)")
    ratio = lo_wall / wall
    verdict = "met" if ratio >= TARGET_RATIO else "NOT met"
    print(f"  LibreOffice / tavro: {ratio:.1f}x wall ({lo_cpu / cpu:.1f}x CPU; "
          f"{(lo_wall - startup_wall) / wall:.1f}x without its start-up); "
          f"aim at least {TARGET_RATIO:.0f}x: {verdict}")


if __name__ == "__main__":
    main()
