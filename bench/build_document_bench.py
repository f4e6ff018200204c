#!/usr/bin/env python3
"""Building a long document from Python: what one add_paragraph, one paragraphs[i]
lookup and one remove_content cost at a given body length, and the time to build a
document of a million paragraphs with add_paragraph and save it.

    python3 bench/build_document_bench.py BUILD_DIR [--sizes 10000,100000,1000000]
                                          [--build N] [--rounds N]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON -DTAVRO_BENCH=ON, in which
`ninja _tavro _tavro_package_bench` has run. For each size the body is opened from a
package holding that many paragraphs (so that a quadratic build does not have to be
waited for), and then, best of the rounds, in microseconds per call:

- append: add_paragraph, 200 calls in a row;
- lookup: doc.paragraphs[i] at spread-out places, right after an append each (every
  append makes earlier handles stale, so a loop that appends and looks up is the
  common pattern), and the same with no edit in between;
- remove: remove_content of the last item, and of the item in the middle.

--build N (default 1000000; 0 leaves it out) times Document(), N add_paragraph calls
and to_bytes, wall clock, once. The target: under 10 seconds for a million.
"""

import argparse
import io
import pathlib
import re
import sys
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
import document_bench  # noqa: E402


def package_with_paragraphs(tavro, count):
    """A blank document's package with `count` one-run paragraphs in its body."""
    source = io.BytesIO(tavro.Document().to_bytes())
    out = io.BytesIO()
    paragraph = "<w:p><w:r><w:t>paragraph text</w:t></w:r></w:p>"
    with zipfile.ZipFile(source) as archive, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as written:
        for info in archive.infolist():
            data = archive.read(info.filename)
            if info.filename == "word/document.xml":
                text = data.decode("utf-8")
                at = re.search(r"<w:body>|<w:body [^>]*>", text).end()
                text = text[:at] + paragraph * count + text[at:]
                data = text.encode("utf-8")
            written.writestr(info, data)
    return out.getvalue()


def best_of(rounds, step):
    best = float("inf")
    for _ in range(rounds):
        best = min(best, step())
    return best


def per_call(calls, run):
    start = time.perf_counter()
    run()
    return (time.perf_counter() - start) / calls * 1e6


def measure_size(tavro, size, rounds):
    doc = tavro.Document.from_bytes(package_with_paragraphs(tavro, size))
    assert len(doc.paragraphs) == size
    places = [size * k // 50 for k in range(50)]

    def append():
        return per_call(200, lambda: [doc.add_paragraph("appended") for _ in range(200)])

    def lookup_after_append():
        def run():
            for i in places:
                doc.add_paragraph("appended")
                doc.paragraphs[i]
        # The appends alone are timed apart and taken off.
        both = per_call(len(places), run)
        return both - append_alone[0]

    def lookup_steady():
        paragraphs = doc.paragraphs
        return per_call(len(places), lambda: [paragraphs[i] for i in places])

    def remove_last():
        def run():
            for _ in range(20):
                doc.remove_content(len(doc.paragraphs) - 1)
        return per_call(20, run)

    def remove_middle():
        def run():
            for _ in range(5):
                doc.remove_content(size // 2)
        return per_call(5, run)

    append_alone = [best_of(rounds, append)]
    return {
        "append": append_alone[0],
        "lookup after append": max(0.0, best_of(rounds, lookup_after_append)),
        "lookup steady": best_of(rounds, lookup_steady),
        "remove last": best_of(rounds, remove_last),
        "remove middle": best_of(rounds, remove_middle),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--build", dest="build_count", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    site, _ = document_bench.module_site(args.build.resolve())
    sys.path.insert(0, str(site))
    import tavro

    sizes = [int(s) for s in args.sizes.split(",") if s]
    figures = {size: measure_size(tavro, size, args.rounds) for size in sizes}
    steps = list(next(iter(figures.values())).keys()) if figures else []
    print("microseconds per call".ljust(22) + "".join(f"{size:>14,}" for size in sizes))
    for step in steps:
        print(step.ljust(22) + "".join(f"{figures[size][step]:>14.1f}" for size in sizes))

    if args.build_count:
        start = time.perf_counter()
        doc = tavro.Document()
        for _ in range(args.build_count):
            doc.add_paragraph("a paragraph of text")
        built = time.perf_counter()
        data = doc.to_bytes()
        saved = time.perf_counter()
        print(f"build {args.build_count:,} paragraphs: add_paragraph {built - start:.2f} s, "
              f"to_bytes {saved - built:.2f} s, total {saved - start:.2f} s ({len(data):,} bytes)")


if __name__ == "__main__":
    main()
