#!/usr/bin/env python3
"""Writing a document of a thousand pages as PDF, against LibreOffice converting it.

    python3 bench/pdf_bench.py BUILD_DIR [--pages N] [--kind NAME] [--rounds N] [--work DIR] [--ours-only]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON in which `ninja _tavro` has run
(Release, for figures worth keeping). Not part of any test run. It builds on the layout
benchmark (bench/layout_bench.py): the same long documents (bench/long_documents.py)
and the same isolated LibreOffice (bench/layout_fidelity.py), installed with apt-get the
first time, for this script only.

Each round, in turn:

1. ours: a child process opens the document (not timed), then times `to_pdf()` (the
   output-mode layout and the writer), then `to_pdf()` again (the layout and every page's
   content stream are cached: the writer's fixed part); its peak memory is the child's high-water mark during the first call
   less its resident size before it;
2. LibreOffice: `soffice --headless --convert-to pdf` of the same file, a whole run.

With --ours-only, step 2 is left out (and LibreOffice is not installed): our figures
alone, to compare two builds of ours on a machine without it.

The best round of each is kept. Printed: the page counts of both files (from pdfinfo),
their sizes and whether each is tagged (ours carries a structure tree, which weighs in
its size; LibreOffice's default export has none), our times and peak memory, and LibreOffice's time over ours (the aim: at
least 10).
"""

import argparse
import atexit
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import layout_bench  # noqa: E402  (start-up document, the timing child's prelude)
import layout_fidelity  # noqa: E402  (LibreOffice isolated, the module site)
import long_documents  # noqa: E402

TARGET_RATIO = 10.0

CHILD = layout_bench.CHILD_PRELUDE + r"""
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
base = status("VmRSS:")
wall = time.perf_counter()
cpu = time.process_time()
pdf = document.to_pdf()
cpu = time.process_time() - cpu
wall = time.perf_counter() - wall
peak = status("VmHWM:") - base
again = time.perf_counter()
document.to_pdf()
writer = time.perf_counter() - again
open(sys.argv[3], "wb").write(pdf)
print(json.dumps({"wall": wall, "cpu": cpu, "writer": writer, "peak": peak, "size": len(pdf)}))
"""


def our_round(site, path, pdf):
    run = subprocess.run([sys.executable, "-c", CHILD, str(site), str(path), str(pdf)], capture_output=True,
                         text=True)
    if run.returncode != 0:
        lines = run.stderr.strip().splitlines()
        return {"error": lines[-1] if lines else f"exit status {run.returncode}"}
    return json.loads(run.stdout.strip().splitlines()[-1])


def tagging(pdf):
    """"tagged" or "untagged", as pdfinfo reads the file: a tagged file carries its
    structure tree, which weighs in its size."""
    out = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    return "tagged" if any(line.split()[1:] == ["yes"] for line in out.splitlines() if line.startswith("Tagged:")) \
        else "untagged"


def convert(office, path, outdir):
    """(wall, CPU) seconds of one whole conversion, the PDF's page count, size and tagging."""
    timed = office.convert([path], outdir, timeout=1800)
    if timed is None:
        sys.exit("pdf_bench: LibreOffice did not finish the conversion in 30 minutes")
    pdf = outdir / f"{path.stem}.pdf"
    pages, size, tagged = layout_fidelity.pdf_page_count(pdf), pdf.stat().st_size, tagging(pdf)
    pdf.unlink()
    return timed, pages, size, tagged


def report_ours(ours, ours_pdf):
    """Prints our best figures; returns them (wall, cpu, pages), or None after a failure."""
    failures = [r for r in ours if "error" in r]
    if failures:
        print(f"  tavro to_pdf(): {failures[0]['error']}")
        return None
    wall = min(r["wall"] for r in ours)
    cpu = min(r["cpu"] for r in ours)
    writer = min(r["writer"] for r in ours)
    peak = min(r["peak"] for r in ours)
    pages = layout_fidelity.pdf_page_count(ours_pdf)
    print(f"  tavro to_pdf(): {pages} pages, {ours[0]['size'] / (1 << 20):.1f} MB {tagging(ours_pdf)}, {wall:.2f} s wall, "
          f"{cpu:.2f} s CPU (again, on the cached layout and page streams: {writer:.2f} s, "
          f"{writer * 1000 / pages:.3f} ms per page); peak memory {peak / (1 << 20):.0f} MB")
    return wall, cpu, pages


def ours_only(args, site, work):
    data = long_documents.build_long_document(args.kind, args.pages)
    bench_dir = pathlib.Path(tempfile.mkdtemp(prefix="pdf_bench_", dir=work))
    atexit.register(shutil.rmtree, bench_dir, ignore_errors=True)
    path = bench_dir / "large.docx"
    path.write_bytes(data)
    ours_pdf = bench_dir / "ours.pdf"
    ours = [our_round(site, path, ours_pdf) for _ in range(args.rounds)]
    print(f"document: generated ({args.kind}, about {args.pages} pages), {len(data) / (1 << 20):.1f} MB; "
          f"best of {len(ours)} rounds, without LibreOffice")
    report_ours(ours, ours_pdf)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--pages", type=int, default=1100)
    parser.add_argument("--kind", default="carlito", choices=sorted(long_documents.KINDS))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work", type=pathlib.Path)
    parser.add_argument("--ours-only", action="store_true", help="time our to_pdf() alone, without LibreOffice")
    args = parser.parse_args()
    build = args.build.resolve()
    work = (args.work or build / "layout-fidelity").resolve()
    work.mkdir(parents=True, exist_ok=True)
    site = layout_fidelity.tavro_site(build)
    if args.ours_only:
        ours_only(args, site, work)
        return
    version = layout_fidelity.ensure_libreoffice()
    office = layout_fidelity.LibreOffice(work)

    data = long_documents.build_long_document(args.kind, args.pages)
    bench_dir = pathlib.Path(tempfile.mkdtemp(prefix="pdf_bench_", dir=work))
    atexit.register(shutil.rmtree, bench_dir, ignore_errors=True)
    path = bench_dir / "large.docx"
    path.write_bytes(data)
    small = bench_dir / "small.docx"
    small.write_bytes(layout_bench.small_document())
    outdir = bench_dir / "pdf"
    outdir.mkdir()
    ours_pdf = bench_dir / "ours.pdf"

    convert(office, small, outdir)  # the first start of a profile sets it up
    (startup_wall, _), _, _, _ = convert(office, small, outdir)
    ours, theirs = [], []
    for _ in range(args.rounds):
        ours.append(our_round(site, path, ours_pdf))
        theirs.append(convert(office, path, outdir))
    lo_wall = min(t[0][0] for t in theirs)
    lo_cpu = min(t[0][1] for t in theirs)
    lo_pages, lo_size, lo_tagged = theirs[0][1], theirs[0][2], theirs[0][3]

    print(f"{version}; document: generated ({args.kind}, about {args.pages} pages), "
          f"{len(data) / (1 << 20):.1f} MB; best of {len(theirs)} rounds")
    print(f"  LibreOffice, whole conversion to PDF: {lo_pages} pages, {lo_size / (1 << 20):.1f} MB {lo_tagged}, "
          f"{lo_wall:.2f} s wall, {lo_cpu:.2f} s CPU (its start-up alone {startup_wall:.2f} s)")
    figures = report_ours(ours, ours_pdf)
    if figures is None:
        return
    wall, cpu, pages = figures
    if pages < 1000 or lo_pages < 1000:
        print("  (fewer than 1,000 pages: raise --pages)")
    ratio = lo_wall / wall
    verdict = "met" if ratio >= TARGET_RATIO else "NOT met"
    print(f"  LibreOffice / tavro: {ratio:.1f}x wall ({lo_cpu / cpu:.1f}x CPU); aim at least "
          f"{TARGET_RATIO:.0f}x: {verdict}; size ours / LibreOffice's: {ours[0]['size'] / lo_size:.2f}")


if __name__ == "__main__":
    main()
