"""Every corpus document opened by open_document, as the library opens it.

The tool prints the parts it found and counts from the model; here the counts that
the archive shows directly (notes, comment ids, tables of the body) are checked from
the outside with zipfile and ElementTree.
"""

import os
import pathlib
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOLS = ROOT / os.environ.get("TAVRO_TOOLS_DIR", "build/main/tests/tools")  # relative: to ROOT
TOOL = TOOLS / "open_document"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
STRICT_W = "{http://purl.oclc.org/ooxml/wordprocessingml/main}"
STRICT_OFFICE_DOCUMENT = b"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"

pytestmark = pytest.mark.skipif(
    not TOOL.is_file(),
    reason=f"open_document is not built (looked in {TOOLS}; set TAVRO_TOOLS_DIR)")


def inventory(doc):
    proc = subprocess.run([str(TOOL), str(doc)], capture_output=True, text=True, timeout=120)
    return proc.returncode, proc.stdout


def counts(output):
    out = {}
    for line in output.splitlines():
        key, _, value = line.rpartition(" ")
        if value.isdigit():
            out[key] = int(value)
    return out


def part_root(archive, name):
    try:
        return ET.fromstring(archive.read(name))
    except KeyError:
        return None


def test_open(corpus_document):
    with zipfile.ZipFile(corpus_document) as z:
        strict = STRICT_OFFICE_DOCUMENT in z.read("_rels/.rels")
        code, out = inventory(corpus_document)
        assert code == 0, out
        if strict:
            # Found through the strict relationship types, and kept as read; its body is
            # still read, through the transitional names, for reading and layout.
            main = out.splitlines()[0].split(" ", 1)[1]
            assert f"part main {main}: kept as read (strict vocabulary)" in out.splitlines()
            body = part_root(z, main.lstrip("/")).find(STRICT_W + "body")
            assert counts(out)["paragraphs"] >= len(body.findall(STRICT_W + "p")) > 0
            return
        found = counts(out)
        assert out.startswith("main /")
        for key in ("paragraphs", "tables", "fields", "equations", "drawings", "comments"):
            assert key in found, key
        body = part_root(z, "word/document.xml").find(W + "body")
        assert found["tables"] >= len(body.findall(W + "tbl"))
        assert found["paragraphs"] >= len(body.findall(W + "p"))
        notes = [line.split()[2] for line in out.splitlines() if line.startswith("story footnotes ")]
        if notes and "part footnotes " + notes[0] + ": read" in out:
            root = part_root(z, notes[0].lstrip("/"))
            assert found["footnotes"] == len(root.findall(W + "footnote"))
        for line in out.splitlines():
            if line.startswith("story comments "):
                root = part_root(z, line.split()[2].lstrip("/"))
                if root is not None:
                    assert found["comments"] == len(root.findall(W + "comment"))
