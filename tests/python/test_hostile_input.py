"""Hostile packages: each opens or raises a TavroError with a message, in a child
process limited to 1 GB of address space, within 2 seconds, never crashing.

The 2 seconds are the child's CPU time: on a shared machine wall time mostly counts the
other processes. A child that hangs is stopped by the wall-clock timeout of the run."""

import io
import os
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

# The children cap their address space; glibc reserves 64 MiB of it for each thread
# that allocates at once, so on a machine of many cores the pool's helpers alone
# would pass the cap. A few arenas keep the cap a bound on what the input costs.
CHILD_ENV = {**os.environ, "MALLOC_ARENA_MAX": "2"}

PARAMETER_SET = type(pytest.param(None))
CASES = [c if isinstance(c, PARAMETER_SET) else pytest.param(c[1], id=c[0]) for c in cases()]


@pytest.mark.parametrize("data", CASES)
def test_hostile_package(data):
    proc = subprocess.run([sys.executable, "-c", CHILD], input=data, capture_output=True, timeout=60,
                          env=CHILD_ENV)
    assert proc.returncode == 0, proc.stderr.decode(errors="replace")[-2000:]
    seconds, outcome = proc.stdout.decode().split(" ", 1)
    assert float(seconds) < 2.0, outcome


# --- every view over hostile content --------------------------------------------------

M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
AUTHOR = 'w:author="a"'


def in_paragraph(open_tag, close_tag, depth, inner="<w:r><w:t>x</w:t></w:r>"):
    return "<w:p>" + open_tag * depth + inner + close_tag * depth + "</w:p>"


def deep_contents():
    """Documents that open and hold containers nested as deep as the reader lets them
    (or past what the model reads), each kind on its own."""
    text = "<w:r><w:t>x</w:t></w:r>"
    yield "deep tables", nested("<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", 31).replace("<w:tc></w:tc>", "<w:tc><w:p/></w:tc>")
    yield "many deep tables", nested("<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", 31).replace(
        "<w:tc></w:tc>", "<w:tc><w:p/></w:tc>") * 100
    yield "deep block controls", nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 500)
    yield "505 inline controls", in_paragraph("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 505)
    yield "deep inline controls", in_paragraph("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 509)
    yield "many inline controls", in_paragraph("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 40) * 500
    yield "2000 chains of 40 controls", in_paragraph("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 40) * 2000
    yield "4000 chains of 32 controls", in_paragraph("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 32) * 4000
    yield "deep hyperlinks", in_paragraph('<w:hyperlink w:anchor="a">', "</w:hyperlink>", 1000)
    yield "deep changes", in_paragraph(f'<w:ins w:id="1" {AUTHOR}>', "</w:ins>", 1000)
    yield "changes at the limit", in_paragraph(f'<w:ins w:id="1" {AUTHOR}>', "</w:ins>", 32) * 200
    yield "mixed changes", in_paragraph(f'<w:ins w:id="1" {AUTHOR}><w:del w:id="2" {AUTHOR}>',
                                        "</w:del></w:ins>", 16) * 100
    yield "deep smart tags", in_paragraph('<w:smartTag w:element="x">', "</w:smartTag>", 1000)
    yield "deep simple fields", in_paragraph('<w:fldSimple w:instr="PAGE">', "</w:fldSimple>", 1000)
    yield "deep complex fields", ("<w:p>" + '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                                  '<w:r><w:instrText> IF </w:instrText></w:r>' * 2000 + text
                                  + '<w:r><w:fldChar w:fldCharType="end"/></w:r>' * 2000 + "</w:p>")
    yield "many complex fields", ("<w:p>" + ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                                             '<w:r><w:instrText> PAGE </w:instrText></w:r>'
                                             '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + text
                                             + '<w:r><w:fldChar w:fldCharType="end"/></w:r>') * 20000 + "</w:p>")
    yield "deep math", in_paragraph(f'<m:oMath xmlns:m="{M}">' + "<m:d><m:e>" * 400,
                                    "</m:e></m:d>" * 400 + "</m:oMath>", 1, "<m:r><m:t>x</m:t></m:r>")
    yield "deep text boxes", (in_paragraph(
        '<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent><w:p>',
        "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>", 120, text))
    yield "200000 attributes", "<w:p><w:r " + " ".join(f'a{i}="1"' for i in range(200_000)) + "><w:t>x</w:t></w:r></w:p>"


VIEWS_CHILD = textwrap.dedent("""
    import resource, sys, time
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    import tavro
    doc = tavro.Document.from_bytes(sys.stdin.buffer.read())
    def cells(d):
        return [[c.text for c in r.cells] for t in d.tables for r in t.rows]
    views = {
        "paragraphs": lambda d: [(p.text, [r.text for r in p.runs], p.alignment) for p in d.paragraphs],
        "tables": cells,
        "cell paragraphs": lambda d: [p.text for t in d.tables for r in t.rows for c in r.cells for p in c.paragraphs],
        "slices": lambda d: (d.paragraphs[::2**63 - 1], d.paragraphs[::-2**70], d.tables[1::2**64]),
        "stories": lambda d: d.stories,
        "story_items": lambda d: d.story_items,
        "hyperlinks": lambda d: d.hyperlinks,
        "header_footer_variants": lambda d: d.header_footer_variants,
        "comments": lambda d: d.comments,
        "sections": lambda d: d.sections,
        "styles": lambda d: d.styles,
        "to_bytes": lambda d: len(d.to_bytes()),
    }
    for name, view in views.items():
        start = time.process_time()
        try:
            view(doc)
            outcome = "ok"
        except tavro.TavroError as error:
            assert str(error), "an error without a message"
            outcome = type(error).__name__
        print(f"{name}\\t{time.process_time() - start:.3f}\\t{outcome}")
""")


@pytest.mark.parametrize("body", [pytest.param(body, id=name) for name, body in deep_contents()])
def test_every_view_of_hostile_content(body):
    """Each view reads or raises TavroError, within the child's 1 GB, without crashing.
    (The times it prints are for whoever measures; the bound is kept by hand.)"""
    proc = subprocess.run([sys.executable, "-c", VIEWS_CHILD], input=package(body), capture_output=True,
                          timeout=120, env=CHILD_ENV)
    assert proc.returncode == 0, proc.stderr.decode(errors="replace")[-2000:]
    lines = [line.split("\t") for line in proc.stdout.decode().splitlines()]
    assert [line[0] for line in lines][:2] == ["paragraphs", "tables"] and len(lines) == 12
    print("\n".join(" ".join(line) for line in lines))


# --- slices -----------------------------------------------------------------------

def slicing_document():
    """Ten paragraphs, ten tables of ten rows of ten cells, ten runs in the first
    paragraph and ten paragraphs in the first cell, each with its own text."""
    import tavro
    runs = "".join(f"<w:r><w:t>r{i}</w:t></w:r>" for i in range(10))
    first_cell = "".join(f"<w:p><w:r><w:t>c{i}</w:t></w:r></w:p>" for i in range(10))

    def cell(t, r, c):
        if (t, r, c) == (0, 0, 0):
            return f"<w:tc>{first_cell}</w:tc>"
        return f"<w:tc><w:p><w:r><w:t>{t}.{r}.{c}</w:t></w:r></w:p></w:tc>"
    tables = "".join("<w:tbl>" + "".join("<w:tr>" + "".join(cell(t, r, c) for c in range(10)) + "</w:tr>"
                                         for r in range(10)) + "</w:tbl>" for t in range(10))
    paragraphs = f"<w:p>{runs}</w:p>" + "".join(f"<w:p><w:r><w:t>p{i}</w:t></w:r></w:p>" for i in range(1, 10))
    return tavro.Document.from_bytes(package(paragraphs + tables))


BIG = 2**63
SLICES = [slice(None), slice(None, None, -1), slice(6, None, BIG - 1), slice(6, None, BIG), slice(None, None, 2**70),
          slice(None, None, -BIG), slice(None, None, -2**70), slice(-BIG, BIG), slice(BIG, -BIG, -1),
          slice(-2**70, 2**70, 3), slice(3, -3, 2), slice(-3, 3, -2), slice(5, 2), slice(9, 0, -BIG + 1),
          slice(0, 10, BIG - 2), slice(-1, -11, -1), slice(-20, 20, 7)]


@pytest.mark.parametrize("collection, text", [
    (lambda d: d.paragraphs, lambda p: p.text),
    (lambda d: d.paragraphs[0].runs, lambda r: r.text),
    (lambda d: d.tables, lambda t: t.cell(0, 1).text),
    (lambda d: d.tables[0].rows, lambda r: r.cells[1].text),
    (lambda d: d.tables[0].rows[0].cells, lambda c: c.text),
    (lambda d: d.tables[0].cell(0, 0).paragraphs, lambda p: p.text),
], ids=["paragraphs", "runs", "tables", "rows", "cells", "cell paragraphs"])
def test_slices_select_what_a_list_selects(collection, text):
    doc = slicing_document()
    items = collection(doc)
    listed = [text(item) for item in items]
    for key in SLICES:
        got = items[key]
        assert type(got) is list
        assert [text(item) for item in got] == listed[key], key
    with pytest.raises(ValueError):
        items[::0]
