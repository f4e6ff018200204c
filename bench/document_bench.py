#!/usr/bin/env python3
"""Opening documents, reading their paragraphs and writing them to bytes, against
reading and writing the same packages at the package layer alone.

    python3 bench/document_bench.py BUILD_DIR [--rounds N] [--corpus DIR] [--pages N]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON -DTAVRO_BENCH=ON, in which
`ninja _tavro _tavro_package_bench` has run. Three figures, each set against the
package layer's read and write of the same bytes (the module `_tavro_package_bench`),
timed in CPU time of this process (on a shared machine wall time mostly measures the
other processes), the measured steps taking turns within each round and the best of
the rounds kept:

1. every corpus document: Document.from_bytes(data).to_bytes();
2. every corpus document: opened, the text of every paragraph read, written to bytes;
3. one large document built here from corpus content (paragraphs and tables of a corpus
   document repeated into one body, --pages pages of about 40 paragraphs), the same
   three steps, with its peak memory measured in a child process against an interpreter
   that only imported the module, and set against its uncompressed XML.

Paragraph text is read through the Python handles (`[p.text for p in doc.paragraphs]`)
where the module has them, else by the bench module's C++ stand-in, which opens, reads
every paragraph's text in block order and saves without leaving C++. The targets: each
time ratio at most 2, the peak memory at most 4 times the XML. Documents the engine
refuses (the strict vocabulary) are left out of the figures.
"""

import argparse
import atexit
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]

# The corpus document whose body the large document repeats: plain paragraphs, lists,
# and tables.
LARGE_SOURCE = "b__features_steps_test_files_tbl-props.docx"
PARAGRAPHS_PER_PAGE = 40
TIME_TARGET = 2.0
MEMORY_TARGET = 4.0


def module_site(build):
    """A directory holding the package tavro (its .py files with the built _tavro beside
    them), and the directory of the baseline module."""
    modules = sorted((build / "src" / "python").glob("_tavro*.so"))
    baselines = sorted((build / "bench").glob("_tavro_package_bench*.so"))
    if not modules or not baselines:
        sys.exit(f"document_bench: build _tavro and _tavro_package_bench in {build} first "
                 "(-DTAVRO_PYTHON=ON -DTAVRO_BENCH=ON)")
    site = pathlib.Path(tempfile.mkdtemp(prefix="tavro_bench_"))
    atexit.register(shutil.rmtree, site, ignore_errors=True)
    (site / "tavro").mkdir()
    for source in [*(ROOT / "python" / "tavro").glob("*.py"), modules[0]]:
        (site / "tavro" / source.name).symlink_to(source.resolve())
    return site, baselines[0].parent


def import_modules(paths):
    sys.path[:0] = [str(p) for p in paths]
    import tavro
    import _tavro_package_bench
    return tavro, _tavro_package_bench


def handles_work(tavro):
    """Whether the module reads paragraphs through handles (they came later than save)."""
    try:
        return all(isinstance(p.text, str) for p in tavro.Document().paragraphs)
    except (AttributeError, NotImplementedError, TypeError):
        return False


def open_read_write(tavro, baseline, use_handles):
    """The open, paragraph text and save step for one document's bytes."""
    if use_handles:
        def step(data):
            document = tavro.Document.from_bytes(data)
            [p.text for p in document.paragraphs]
            return document.to_bytes()
    else:
        def step(data):
            return baseline.document_text_roundtrip(data)[0]
    return step


def best_times(works, documents, rounds):
    """The best time of each of `works` over `rounds` rounds. The works take turns within
    each round, so that a change in the machine's load falls on all of them alike rather
    than on whichever ran last."""
    best = [float("inf")] * len(works)
    for _ in range(rounds):
        for i, work in enumerate(works):
            start = time.process_time()
            for data in documents:
                work(data)
            best[i] = min(best[i], time.process_time() - start)
    return best


def body_span(xml):
    """The start and end offsets of the block content of a document.xml body: after the
    w:body start tag, before the body's own w:sectPr (or the end tag)."""
    body = re.search(r"<w:body\b[^>]*>", xml)
    end = xml.rindex("</w:body>")
    last_section = xml.rfind("<w:sectPr", body.end(), end)
    # A paragraph after it (not "<w:pgSz" or "<w:pgMar", which share the prefix) would
    # make it a paragraph's section rather than the body's own.
    if last_section != -1 and not re.search(r"<w:p[ >/]", xml[last_section:end]):
        end = last_section
    return body.end(), end


def build_large_document(corpus, pages):
    """A .docx of `pages` pages' worth of paragraphs: the body of LARGE_SOURCE repeated
    (without its bookmarks), everything else of that package kept. Returns (bytes,
    paragraphs, tables)."""
    source = corpus / LARGE_SOURCE
    with zipfile.ZipFile(source) as package:
        xml = package.read("word/document.xml").decode("utf-8")
        start, end = body_span(xml)
        # Bookmark ids must be unique in a story: the copies carry none.
        block = re.sub(r"<w:bookmark(?:Start|End)\b[^>]*/>", "", xml[start:end])
        per_copy = len(re.findall(r"<w:p[ >/]", block))
        copies = -(-pages * PARAGRAPHS_PER_PAGE // per_copy)
        document = xml[:start] + block * copies + xml[end:]
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as large:
            for info in package.infolist():
                data = document.encode("utf-8") if info.filename == "word/document.xml" else package.read(info)
                large.writestr(info.filename, data)
    return out.getvalue(), per_copy * copies, len(re.findall(r"<w:tbl>", block)) * copies


def uncompressed_xml_size(data):
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        return sum(i.file_size for i in package.infolist() if i.filename.endswith((".xml", ".rels")))


# The child reports the high-water mark of its own address space (VmHWM), which starts
# afresh at exec; getrusage's ru_maxrss would carry over the peak of this process, from
# which the child was forked.
CHILD = r"""
import json, sys
sys.path[:0] = json.loads(sys.argv[1])
import tavro, _tavro_package_bench as baseline
if sys.argv[2] == "work":
    sys.path.insert(0, sys.argv[4])
    from document_bench import open_read_write
    data = open(sys.argv[3], "rb").read()
    open_read_write(tavro, baseline, sys.argv[5] == "1")(data)
for line in open("/proc/self/status"):
    if line.startswith("VmHWM:"):
        print(int(line.split()[1]) * 1024)
"""


def peak_memory(paths, large_path, use_handles):
    """Peak RSS of one open, read and save of the large document in a child process,
    less that of a child that only imported the modules."""
    def child(mode):
        args = [sys.executable, "-c", CHILD, json.dumps([str(p) for p in paths]), mode, str(large_path),
                str(ROOT / "bench"), "1" if use_handles else "0"]
        return int(subprocess.run(args, check=True, capture_output=True, text=True).stdout.split()[-1])
    return child("work") - child("import")


def ratio_line(label, document, package, target=TIME_TARGET):
    ratio = document / package
    verdict = "met" if ratio <= target else "NOT met"
    return (f"{label}: {document * 1000:9.1f} ms against {package * 1000:8.1f} ms for the package layer, "
            f"ratio {ratio:.2f} (target at most {target:.2f}: {verdict})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--pages", type=int, default=1000)
    args = parser.parse_args()
    paths = module_site(args.build.resolve())
    tavro, baseline = import_modules(paths)
    use_handles = handles_work(tavro)

    documents = []
    for path in sorted(args.corpus.glob("*.docx")):
        data = path.read_bytes()
        try:
            tavro.Document.from_bytes(data)
        except tavro.TavroError:
            continue
        documents.append(data)
    if not documents:
        sys.exit(f"document_bench: no corpus documents in {args.corpus}")
    read_text = open_read_write(tavro, baseline, use_handles)
    text_source = "Python handles" if use_handles else "the C++ stand-in"

    package, plain, with_text = best_times(
        [baseline.roundtrip, lambda data: tavro.Document.from_bytes(data).to_bytes(), read_text], documents,
        args.rounds)
    megabytes = sum(map(len, documents)) / (1 << 20)
    print(f"corpus: {len(documents)} documents, {megabytes:.1f} MB, best of {args.rounds} rounds; "
          f"paragraph text through {text_source}")
    print(ratio_line("  open + to_bytes              ", plain, package))
    print(ratio_line("  open + paragraph text + bytes", with_text, package))

    large, paragraphs, tables = build_large_document(args.corpus, args.pages)
    xml_size = uncompressed_xml_size(large)
    large_rounds = args.rounds
    large_package, large_text = best_times([baseline.roundtrip, read_text], [large], large_rounds)
    with tempfile.NamedTemporaryFile(suffix=".docx") as file:
        file.write(large)
        file.flush()
        peak = peak_memory(paths, file.name, use_handles)
    # The text step reads the body's own paragraphs; those in table cells are read by the
    # open (every table is modelled) but their text is not asked for.
    body_paragraphs = len(tavro.Document.from_bytes(large).paragraphs) if use_handles else None
    in_body = f" ({body_paragraphs} of them in the body, the rest in table cells)" if use_handles else ""
    print(f"large document: {paragraphs} paragraphs{in_body} and {tables} tables ({args.pages} pages' worth), "
          f"{len(large) / (1 << 20):.1f} MB, {xml_size / (1 << 20):.1f} MB of XML, best of {large_rounds} rounds")
    print(ratio_line("  open + paragraph text + bytes", large_text, large_package))
    memory_ratio = peak / xml_size
    verdict = "met" if memory_ratio <= MEMORY_TARGET else "NOT met"
    print(f"  peak memory: {peak / (1 << 20):.1f} MB above an interpreter with the module imported, "
          f"{memory_ratio:.2f} times the XML (target at most {MEMORY_TARGET:.2f}: {verdict})")


if __name__ == "__main__":
    main()
