#!/usr/bin/env python3
"""Opening every corpus document and writing it to bytes, against reading and writing
the same packages at the package layer alone, in one Python process.

    python3 bench/document_bench.py BUILD_DIR [--rounds N] [--corpus DIR]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON -DTAVRO_BENCH=ON, in which
`ninja _tavro _tavro_package_bench` has run. The documents are read into memory first;
each round times Document.from_bytes(data).to_bytes() over all of them, then the
package layer's read and write over the same bytes, in CPU time of this process (on a
shared machine wall time mostly measures the other processes). The best round of each
is reported, with their ratio (the target is at most 2). Documents the engine refuses
(the strict vocabulary) are left out of both figures.
"""

import argparse
import atexit
import pathlib
import shutil
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


def import_modules(build):
    """tavro (its .py files with the built _tavro beside them) and the baseline module."""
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
    sys.path[:0] = [str(site), str(baselines[0].parent)]
    import tavro
    import _tavro_package_bench
    return tavro, _tavro_package_bench


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    args = parser.parse_args()
    tavro, baseline = import_modules(args.build.resolve())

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

    def timed(work):
        start = time.process_time()
        for data in documents:
            work(data)
        return time.process_time() - start

    document_best = package_best = float("inf")
    for _ in range(args.rounds):
        document_best = min(document_best, timed(lambda data: tavro.Document.from_bytes(data).to_bytes()))
        package_best = min(package_best, timed(baseline.roundtrip))

    megabytes = sum(map(len, documents)) / (1 << 20)
    ratio = document_best / package_best
    print(f"{len(documents)} documents, {megabytes:.1f} MB, best of {args.rounds} rounds")
    print(f"document open + to_bytes: {document_best * 1000:8.1f} ms")
    print(f"package read + write:     {package_best * 1000:8.1f} ms")
    print(f"ratio: {ratio:.2f} (target at most 2.00: {'met' if ratio <= 2 else 'NOT met'})")


if __name__ == "__main__":
    main()
