#!/usr/bin/env python3
"""Comment edits one after another on one document: what each edit costs as the
comments part grows.

    python3 bench/comment_edits_bench.py BUILD_DIR [--comments N] [--rounds R]

BUILD_DIR is a build with -DTAVRO_PYTHON=ON (build/dev will do). The script builds a
document of N paragraphs, adds N comments (one over each paragraph), replies to every
tenth, resolves those and removes them again, and prints the CPU time of each step and
of the save that follows, the best of R rounds. An edit should cost what it changes:
the time of N adds should grow about linearly with N, not with its square.
"""

import argparse
import pathlib
import shutil
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


def import_tavro(build):
    modules = sorted((build / "src" / "python").glob("_tavro*.so"))
    if not modules:
        sys.exit(f"comment_edits_bench: no _tavro module in {build} (configure with -DTAVRO_PYTHON=ON)")
    site = pathlib.Path(tempfile.mkdtemp(prefix="tavro_bench_"))
    (site / "tavro").mkdir()
    for source in [*(ROOT / "python" / "tavro").glob("*.py"), modules[0]]:
        (site / "tavro" / source.name).symlink_to(source.resolve())
    sys.path.insert(0, str(site))
    import tavro
    shutil.rmtree(site, ignore_errors=True)  # the module stays loaded
    return tavro


def one_round(tavro, n):
    doc = tavro.Document()
    for i in range(n):
        doc.add_paragraph(f"paragraph {i}")

    def at(i):
        P = tavro.RunPosition
        return tavro.RunRange(start=P(body_index=i, run_index=0), end=P(body_index=i, run_index=1))

    times = {}
    start = time.process_time()
    ids = [doc.add_comment(at(i), author="Ann", text=f"comment {i}", initials="A") for i in range(n)]
    times["add"] = time.process_time() - start
    start = time.process_time()
    replies = [doc.reply_to(ids[i], author="Bo", text="reply") for i in range(0, n, 10)]
    times["reply"] = time.process_time() - start
    start = time.process_time()
    for reply in replies:
        doc.resolve_comment(reply)
    times["resolve"] = time.process_time() - start
    start = time.process_time()
    for i in range(0, n, 10):
        doc.remove_comment(ids[i])
    times["remove"] = time.process_time() - start
    start = time.process_time()
    saved = doc.to_bytes()
    times["save"] = time.process_time() - start
    return times, len(saved)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--comments", type=int, default=3000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    tavro = import_tavro(args.build.resolve())
    best = {}
    for _ in range(args.rounds):
        times, size = one_round(tavro, args.comments)
        for step, seconds in times.items():
            best[step] = min(best.get(step, seconds), seconds)
    n, tenth = args.comments, len(range(0, args.comments, 10))
    print(f"{n} adds {best['add']:.3f} s, {tenth} replies {best['reply']:.3f} s, {tenth} resolves "
          f"{best['resolve']:.3f} s, {tenth} removals {best['remove']:.3f} s, save {best['save']:.3f} s "
          f"({size} bytes)")


if __name__ == "__main__":
    main()
