#!/usr/bin/env python3
"""Document.compare on long documents: time and peak memory.

Two documents of N paragraphs that differ in 5 % of their paragraphs (a word changed
in every twentieth paragraph) are compared; the time is the best of a few runs, shown
beside what the same run spends reading and writing both documents once (to_bytes and
from_bytes), the floor any comparison of serialized documents starts from. Each size
runs in a child process so that its peak resident memory is its own; the child's peak
after only opening both documents is shown beside it.

    .venv/bin/python bench/compare_documents_bench.py [--sizes 3000 20000] [--repeat 3]

Targets: 3,000 paragraphs under 2 seconds; 20,000 within the alignment's memory bound
(the whole table of 20,000 by 20,000 signatures would need 3.2 GB; the checkpointed
alignment needs about 40 MB).
"""

import argparse
import json
import subprocess
import sys

CHILD = r'''
import json, resource, sys, time
import tavro
n, repeat, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def build(edited):
    doc = tavro.Document()
    for i in range(n):
        words = f"Paragraph {i} holds a sentence of ordinary length for the benchmark"
        if edited and i % 20 == 7:
            words = words.replace("ordinary", "changed")
        doc.add_paragraph(words)
    return doc.to_bytes()
base_bytes, edited_bytes = build(False), build(True)
base, edited = tavro.Document.from_bytes(base_bytes), tavro.Document.from_bytes(edited_bytes)
out = {}
if mode == "compare":
    best = None
    for _ in range(repeat):
        doc = tavro.Document.from_bytes(base_bytes)
        start = time.perf_counter()
        diagnostics = doc.compare(edited, "Bench", "2024-05-01T10:00:00Z")
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    out["compare"] = best
    floor = None
    for _ in range(repeat):
        start = time.perf_counter()
        tavro.Document.from_bytes(base.to_bytes())
        tavro.Document.from_bytes(edited.to_bytes())
        elapsed = time.perf_counter() - start
        floor = elapsed if floor is None else min(floor, elapsed)
    out["floor"] = floor
out["peak_mb"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
json.dump(out, sys.stdout)
'''


def child(n, repeat, mode):
    run = subprocess.run([sys.executable, "-c", CHILD, str(n), str(repeat), mode], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"compare_documents_bench: {n} paragraphs failed: {run.stderr.strip()[-2000:]}")
    return json.loads(run.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[3000, 20000])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    print(f"{'paragraphs':>10} {'compare s':>10} {'read+write s':>13} {'peak MB':>8} {'open-only MB':>13}")
    for n in args.sizes:
        measured = child(n, args.repeat if n <= 5000 else 1, "compare")
        opened = child(n, 1, "open")
        print(f"{n:>10} {measured['compare']:>10.3f} {measured['floor']:>13.3f} {measured['peak_mb']:>8.0f} "
              f"{opened['peak_mb']:>13.0f}")


if __name__ == "__main__":
    main()
