#!/usr/bin/env python3
"""Whether two builds open and save every corpus document alike, byte for byte.

    python3 bench/save_identity.py BUILD_A BUILD_B [--corpus DIR] [--extra FILE ...] [--entries]

BUILD_A and BUILD_B are builds configured with -DTAVRO_PYTHON=ON in which `ninja _tavro`
has run, of this checkout or of another (the package's Python files are taken from the
checkout each build was configured from): typically the base of a change and the
change. For every corpus document (and every --extra file) each build, in a child
process of its own, opens the bytes and saves them unedited, and opens them again, adds
one paragraph and saves; it notes the SHA-256 of each archive written, or the error
raised (its class and text). The same is done for damaged copies of every document: the
styles part cut in half, styles and body both cut in half, references to an unknown
entity in the first attribute values of the styles part, a repeated attribute in its
bold elements, the body and the styles both damaged, the styles and the numbering
both damaged. Where a part holds two faults, which one is reported shows. Every
outcome that differs between the builds is printed; the exit status is 1 if any does.

With --entries an archive's digest is taken over what it holds rather than over its
bytes: every entry in order, its name, method, flags, date, host system, external
attributes and uncompressed bytes. Use it for a change of how entries are compressed,
which changes the compressed bytes but must leave everything the model wrote alike.

A speed change of the readers or the writers must leave every line alike.
"""

import argparse
import hashlib
import io
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
PARAGRAPH = "A paragraph added by the benchmark."


def checkout_of(build):
    """The source folder a build was configured from, read from its CMake cache."""
    cache = (build / "CMakeCache.txt").read_text(errors="replace")
    found = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache, re.M)
    return pathlib.Path(found.group(1)) if found else ROOT


def module_site(build, into):
    """A folder holding the package tavro: the build's module and its checkout's .py files."""
    modules = sorted((build / "src" / "python").glob("_tavro*.so"))
    if not modules:
        sys.exit(f"save_identity: build _tavro in {build} first (-DTAVRO_PYTHON=ON)")
    package = into / "tavro"
    package.mkdir(parents=True)
    for source in [*(checkout_of(build) / "python" / "tavro").glob("*.py"), modules[0]]:
        (package / source.name).symlink_to(source.resolve())
    return into


# The damaged copies: for each, the parts it changes and how.
def half(data):
    return data[: len(data) // 2]


def unknown_entity(data):
    return data.replace(b'w:val="', b'w:val="&bogus;', 3)


def repeated_attribute(data):
    return data.replace(b"<w:b/>", b'<w:b w:val="1" w:val="0"/>', 2)


DAMAGE = {
    "styles cut": {"word/styles.xml": half},
    "styles and body cut": {"word/styles.xml": half, "word/document.xml": half},
    "styles unknown entity": {"word/styles.xml": unknown_entity},
    "styles repeated attribute": {"word/styles.xml": repeated_attribute},
    "styles and numbering damaged": {"word/styles.xml": unknown_entity, "word/numbering.xml": half},
    "body and styles damaged": {"word/document.xml": unknown_entity, "word/styles.xml": repeated_attribute},
}


def damaged(data, changes):
    """The package `data` with the parts named in `changes` changed; None when it is no ZIP."""
    try:
        source = zipfile.ZipFile(io.BytesIO(data))
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as copy:
            for info in source.infolist():
                part = source.read(info.filename)
                if info.filename in changes:
                    part = changes[info.filename](part)
                copy.writestr(info.filename, part)
        return out.getvalue()
    except (zipfile.BadZipFile, OSError, ValueError):
        return None


def entries_digest(archive):
    """A digest of the entries an archive holds, whatever their compressed bytes."""
    fields = []
    with zipfile.ZipFile(io.BytesIO(archive)) as zip_file:
        for info in zip_file.infolist():
            fields.append([info.filename, info.compress_type, info.flag_bits, list(info.date_time),
                           info.create_system, info.external_attr,
                           hashlib.sha256(zip_file.read(info)).hexdigest()])
    return hashlib.sha256(json.dumps(fields).encode()).hexdigest()


def outcomes(paths, by_entries):
    """What this process's tavro makes of every file and of its damaged copies."""
    import tavro

    def digest(step):
        try:
            archive = step()
            return entries_digest(archive) if by_entries else hashlib.sha256(archive).hexdigest()
        except Exception as error:  # every failure is an outcome to compare
            return f"{type(error).__name__}: {error}"

    def save(data):
        return lambda: tavro.Document.from_bytes(data).to_bytes()

    def edit(data):
        def step():
            document = tavro.Document.from_bytes(data)
            document.add_paragraph(PARAGRAPH)
            return document.to_bytes()
        return step

    result = {}
    for path in paths:
        data = pathlib.Path(path).read_bytes()
        name = pathlib.Path(path).name
        result[f"{name}: save"] = digest(save(data))
        result[f"{name}: edit"] = digest(edit(data))
        for label, changes in DAMAGE.items():
            copy = damaged(data, changes)
            if copy is not None:
                result[f"{name}, {label}: save"] = digest(save(copy))
    return result


def run_build(build, paths, by_entries):
    with tempfile.TemporaryDirectory(prefix="tavro_identity_") as folder:
        site = module_site(build, pathlib.Path(folder))
        child = subprocess.run(
            [sys.executable, __file__, "--child", str(site), "entries" if by_entries else "archive",
             *map(str, paths)],
            check=True, capture_output=True, text=True)
        return json.loads(child.stdout)


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--child":
        sys.path.insert(0, sys.argv[2])
        print(json.dumps(outcomes(sys.argv[4:], sys.argv[3] == "entries")))
        return 0
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_a", type=pathlib.Path)
    parser.add_argument("build_b", type=pathlib.Path)
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--extra", type=pathlib.Path, nargs="*", default=[])
    parser.add_argument("--entries", action="store_true",
                        help="compare the entries archives hold, not their compressed bytes")
    args = parser.parse_args()
    paths = sorted(args.corpus.glob("*.docx")) + list(args.extra)
    if not paths:
        sys.exit(f"save_identity: no documents in {args.corpus}")
    a = run_build(args.build_a.resolve(), paths, args.entries)
    b = run_build(args.build_b.resolve(), paths, args.entries)
    differ = [key for key in a if a[key] != b.get(key)]
    for key in differ:
        print(f"{key}\n  {args.build_a}: {a[key]}\n  {args.build_b}: {b.get(key)}")
    failures = sum(1 for value in a.values() if len(value) != 64)
    print(f"{len(a)} outcomes of {len(paths)} documents ({failures} of them failures): "
          f"{len(differ)} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
