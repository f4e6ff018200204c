"""Hostile packages: each opens or raises a TavroError with a message, in a child
process limited to 1 GB of address space, within 2 seconds, never crashing.

The 2 seconds are the child's CPU time: on a shared machine wall time mostly counts the
other processes. A child that hangs is stopped by the wall-clock timeout of the run."""

import io
import subprocess
import sys
import textwrap
import zipfile

import pytest

from docx_builder import W, document_xml, package

DEPTH = 100_000


def nested(open_tag, close_tag, depth=DEPTH):
    return open_tag * depth + close_tag * depth


def with_bomb(megabytes):
    """A package with one more entry of `megabytes` MiB of zeros, deflated (about 1000:1)."""
    out = io.BytesIO(package())
    chunk = bytes(1 << 20)
    with zipfile.ZipFile(out, "a", zipfile.ZIP_DEFLATED) as archive:
        with archive.open("word/media/bomb.bin", "w") as entry:
            for _ in range(megabytes):
                entry.write(chunk)
    return out.getvalue()


def with_main_bytes(main):
    return package(document=main)


def cases():
    yield "deep elements", package(nested("<w:unknown>", "</w:unknown>"))
    yield "deep tables", package(nested("<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", 20_000) + "<w:p/>")
    yield "deep content controls", package(nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 50_000))
    yield "deep fields", package("<w:p>" + '<w:r><w:fldChar w:fldCharType="begin"/></w:r>' * DEPTH + "</w:p>")
    yield "200000 attributes", package("<w:p " + " ".join(f'a{i}="1"' for i in range(200_000)) + "/>")
    yield "300000 paragraphs", package("<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 300_000)
    yield "entity expansion", with_main_bytes(
        '<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">'
        '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'
        f'<w:document xmlns:w="{W}"><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>')
    yield "zip bomb", with_bomb(300)
    yield "traversal name", package(extra=[("../../evil.xml", "<x/>"), ("word/../../evil2.xml", "<x/>")])
    yield "duplicate names", package(extra=[("WORD/document.xml", document_xml("<w:p/>"))])
    yield "truncated xml", with_main_bytes(document_xml("<w:p><w:r><w:t>abc")[:-20])
    yield "bad utf-8", with_main_bytes(document_xml("<w:p><w:r><w:t>\xff\xfe</w:t></w:r></w:p>").encode("latin-1"))
    yield "control characters", package("<w:p><w:r><w:t>a\x01b\x1f</w:t></w:r></w:p>")
    yield "nul in text", package("<w:p><w:r><w:t>a&#0;b</w:t></w:r></w:p>")
    yield "not a zip", b"PK\x03\x04" + b"\0" * 100


CHILD = textwrap.dedent("""
    import resource, sys, time
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    import tavro
    data = sys.stdin.buffer.read()
    start = time.process_time()
    try:
        tavro.Document.from_bytes(data)
        outcome = "opened"
    except tavro.TavroError as error:
        assert str(error), "an error without a message"
        outcome = type(error).__name__ + ": " + str(error)[:200]
    print(f"{time.process_time() - start:.3f} {outcome}")
""")

PARAMETER_SET = type(pytest.param(None))
CASES = [c if isinstance(c, PARAMETER_SET) else pytest.param(c[1], id=c[0]) for c in cases()]


@pytest.mark.parametrize("data", CASES)
def test_hostile_package(data):
    proc = subprocess.run([sys.executable, "-c", CHILD], input=data, capture_output=True, timeout=60)
    assert proc.returncode == 0, proc.stderr.decode(errors="replace")[-2000:]
    seconds, outcome = proc.stdout.decode().split(" ", 1)
    assert float(seconds) < 2.0, outcome
