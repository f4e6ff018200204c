#!/usr/bin/env python3
"""Peak memory and time of saving a document that holds one large part.

    python3 bench/large_part_bench.py BUILD_DIR [--megabytes N] [--rounds N]

BUILD_DIR is a build with -DTAVRO_PYTHON=ON in which `ninja _tavro` has run. The
document holds a media part of N MB (default 200) of random bytes, which DEFLATE
cannot shrink, so the archive is about as large as the part. Each step runs in a
child process: the document is opened from a file, the child's peak resident size is
reset (/proc/self/clear_refs) and its resident size taken, then the step runs once
and the new peak, less that resident size, is the step's peak above the open. The
figures are set against the part's size; the target for to_bytes is below 2.
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "python"))
import docx_builder  # noqa: E402

CHILD = r"""
import json, sys, time
sys.path[:0] = json.loads(sys.argv[1])
import tavro
def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key):
            return int(line.split()[1]) * 1024
doc = tavro.Document.open(sys.argv[2])
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
base = status("VmRSS:")
start = time.perf_counter()
if sys.argv[3] == "to_bytes":
    out = doc.to_bytes()
else:
    doc.save(sys.argv[4])
seconds = time.perf_counter() - start
print(status("VmHWM:") - base, seconds)
"""


def module_site(build):
    modules = sorted((build / "src" / "python").glob("_tavro*.so"))
    if not modules:
        sys.exit(f"large_part_bench: build _tavro in {build} first (-DTAVRO_PYTHON=ON)")
    site = pathlib.Path(tempfile.mkdtemp(prefix="tavro_bench_"))
    (site / "tavro").mkdir()
    for source in (ROOT / "python" / "tavro").glob("*.py"):
        (site / "tavro" / source.name).write_bytes(source.read_bytes())
    (site / "tavro" / modules[-1].name).write_bytes(modules[-1].read_bytes())
    return site


def build_document(path, megabytes):
    """A package whose media part holds `megabytes` MB of random bytes, stored."""
    small = zipfile.ZipFile(__import__("io").BytesIO(docx_builder.package()))
    with zipfile.ZipFile(path, "w") as archive:
        for info in small.infolist():
            data = small.read(info)
            if info.filename == "[Content_Types].xml":
                data = data.replace(b"<Default Extension=\"xml\"",
                                    b"<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
                                    b"<Default Extension=\"xml\"")
            archive.writestr(info.filename, data, zipfile.ZIP_DEFLATED)
        with archive.open("word/media/large.bin", "w", force_zip64=True) as entry:
            for _ in range(megabytes):
                entry.write(os.urandom(1 << 20))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    site = module_site(args.build.resolve())
    with tempfile.TemporaryDirectory(prefix="tavro_large_part_") as work:
        source = pathlib.Path(work) / "large.docx"
        build_document(source, args.megabytes)
        part = args.megabytes << 20
        print(f"a document with a {args.megabytes} MB media part of random bytes")
        for step in ("to_bytes", "save"):
            runs = []
            for _ in range(args.rounds):
                out = subprocess.run([sys.executable, "-c", CHILD, json.dumps([str(site)]), str(source), step,
                                      str(pathlib.Path(work) / "saved.docx")],
                                     check=True, capture_output=True, text=True).stdout.split()
                runs.append((int(out[0]), float(out[1])))
            peak = min(r[0] for r in runs)
            seconds = min(r[1] for r in runs)
            print(f"  {step:8}: peak {peak / (1 << 20):7.1f} MB above the open, {peak / part:.2f} times the part; "
                  f"{seconds * 1000:7.1f} ms")


if __name__ == "__main__":
    main()
