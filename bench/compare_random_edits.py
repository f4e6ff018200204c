#!/usr/bin/env python3
"""Document.compare over corpus documents edited by random scripts.

Each corpus document without tracked changes is edited by a seeded script, compared
with its base, and both resolutions of the result are checked against the two sides
(the view of tests/python/test_compare.py: paragraph text, run and paragraph formatting,
picture bytes and link targets). Two kinds of script: "api" makes five edits through the
Python API (add, reword, remove, toggle bold); "raw" rewords five words anywhere in
word/document.xml, inside links, controls and cells too.

    scripts/pytest-build build/dev --co -q >/dev/null   # links the package into build/dev/python-path
    PYTHONPATH=build/dev/python-path .venv/bin/python bench/compare_random_edits.py \
        [--seeds 8] [--modes api raw] [--corpus DIR] [--only NAME]

Prints one line per outcome that is not a pass, then the totals: pass, expected
refusals (compare refused what no revision can carry: a content control on one side
only, or a final section that comes, goes or names other headers and footers), other
refusals (compare returned any other error), wrong (a resolution differs from its side,
or the result does not reopen) and edit failures (the script itself could not edit the
document).
"""

import argparse
import io
import pathlib
import random
import re
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "python"))

import tavro  # noqa: E402
from test_compare import AT, _random_edit, resolved, story_view  # noqa: E402

TEXT = re.compile(rb"(<w:t(?:\s[^>]*)?>)([^<]*)(</w:t>)")

# Refusals the comparison makes by design. A story's failure may be wrapped with its
# location, so these are looked for anywhere in the message. The nested-control text is
# shared with a cell that comes or goes in a kept row, which these edits never make.
EXPECTED_REFUSALS = (
    "comparison cannot insert an unmatched content-control or opaque body node",
    "comparison cannot delete an unmatched content-control or opaque body node",
    "comparison cannot add or remove an unmatched cell or nested content control",
    "comparison cannot create or remove a section shell at section",
    "comparison cannot change related-story references at section",
)


def raw_edit(package, rng, count=5):
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        entries = [(info, z.read(info.filename)) for info in z.infolist()]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in entries:
            if info.filename == "word/document.xml":
                for _ in range(count):
                    found = [m for m in TEXT.finditer(data) if m.group(2).split()]
                    if not found:
                        break
                    m = found[rng.randrange(len(found))]
                    words = m.group(2).split(b" ")
                    spots = [i for i, w in enumerate(words) if w]
                    words[spots[rng.randrange(len(spots))]] = b"changed"
                    data = data[:m.start(2)] + b" ".join(words) + data[m.end(2):]
            z.writestr(info, data)
    return out.getvalue()


def edited_package(base_bytes, mode, seed):
    rng = random.Random(seed)
    if mode == "raw":
        return raw_edit(base_bytes, rng)
    doc = tavro.Document.from_bytes(base_bytes)
    for _ in range(5):
        _random_edit(doc, rng)
    return doc.to_bytes()


def outcome(base_bytes, edited_bytes):
    base = tavro.Document.from_bytes(base_bytes)
    edited = tavro.Document.from_bytes(edited_bytes)
    try:
        base.compare(edited, "Reviewer", AT)
    except tavro.TavroError as e:
        kind = "expected refusal" if any(text in str(e) for text in EXPECTED_REFUSALS) else "other refusal"
        return kind, str(e)[:300]
    result = base.to_bytes()
    try:
        tavro.Document.from_bytes(result)
        accepted, rejected = resolved(result, False), resolved(result, True)
    except tavro.TavroError as e:
        return "wrong", f"result does not reopen or resolve: {e}"[:300]
    sides = {"accept": (accepted, edited.to_bytes()),
             "reject": (rejected, tavro.Document.from_bytes(base_bytes).to_bytes())}
    for name, (got, want) in sides.items():
        if story_view(got) != story_view(want):
            return "wrong", f"{name} differs"
    return "pass", ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=int, default=8)
    parser.add_argument("--modes", nargs="+", default=["api", "raw"], choices=["api", "raw"])
    parser.add_argument("--corpus", default=str(pathlib.Path(__file__).resolve().parents[2] / "shared" / "corpus"))
    parser.add_argument("--only", help="only documents whose name holds this text")
    args = parser.parse_args()
    totals = {"pass": 0, "expected refusal": 0, "other refusal": 0, "wrong": 0, "edit failed": 0, "skipped": 0}
    for path in sorted(pathlib.Path(args.corpus).glob("*.docx")):
        if args.only and args.only not in path.name:
            continue
        base_bytes = path.read_bytes()
        try:
            probe = tavro.Document.from_bytes(base_bytes)
            if probe._resolve_revisions(False) or probe._resolve_revisions(True):
                totals["skipped"] += 1
                continue
        except tavro.TavroError:
            totals["skipped"] += 1
            continue
        for mode in args.modes:
            for seed in range(args.seeds):
                try:
                    edited_bytes = edited_package(base_bytes, mode, f"{path.name}:{seed}")
                    tavro.Document.from_bytes(edited_bytes)
                except tavro.TavroError as e:
                    totals["edit failed"] += 1
                    continue
                kind, detail = outcome(base_bytes, edited_bytes)
                totals[kind] += 1
                if kind != "pass":
                    print(f"{kind}: {path.name} {mode} seed {seed}: {detail}", flush=True)
    print(", ".join(f"{k} {v}" for k, v in totals.items()))


if __name__ == "__main__":
    main()
