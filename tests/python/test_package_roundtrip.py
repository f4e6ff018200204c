"""Every corpus document read into a package and written back by package_roundtrip.

The tool itself checks that the output reads back into an equal package and that a
second write gives the same bytes; here the archive is inspected from the outside
with zipfile: entry order, entry attributes, and the content of every part.
"""

import os
import pathlib
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOLS = ROOT / os.environ.get("TAVRO_TOOLS_DIR", "build/main/tests/tools")  # relative: to ROOT
TOOL = TOOLS / "package_roundtrip"
REL_NS = "{http://schemas.openxmlformats.org/package/2006/relationships}"

pytestmark = pytest.mark.skipif(
    not TOOL.is_file(),
    reason=f"package_roundtrip is not built (looked in {TOOLS}; set TAVRO_TOOLS_DIR)")


def normalize(name):
    stack = []
    for seg in name.split("/"):
        if seg in ("", "."):
            continue
        if seg == "..":
            if stack:
                stack.pop()
            continue
        stack.append(seg)
    return "/".join(stack)


def source_of(rels_name):
    """The source part of a relationship part's archive name, without a leading '/'."""
    rest = rels_name[:-5] if rels_name.lower().endswith(".rels") else rels_name
    at = rest.lower().rfind("_rels/")
    return rest[:at] + rest[at + 6:] if at >= 0 else rest


def relationships(data):
    return [(r.get("Id"), r.get("Type"), r.get("Target"), r.get("TargetMode"))
            for r in ET.fromstring(data).iter(REL_NS + "Relationship")]


def byte_key(name):
    return name.encode("utf-8")


@pytest.fixture(scope="module")
def out_dir(tmp_path_factory):
    return tmp_path_factory.mktemp("roundtrip")


def test_roundtrip(corpus_document, out_dir):
    doc = corpus_document
    out = out_dir / doc.name
    proc = subprocess.run([str(TOOL), str(doc), str(out)], capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr

    with zipfile.ZipFile(doc) as zin:
        original = {normalize(i.filename): zin.read(i) for i in zin.infolist() if not i.is_dir()}
    with zipfile.ZipFile(out) as zout:
        assert zout.testzip() is None, "another reader finds a bad CRC"
        infos = zout.infolist()
        written = {i.filename: zout.read(i) for i in infos}

    names = [i.filename for i in infos]
    assert names[:2] == ["[Content_Types].xml", "_rels/.rels"]
    rels = [n for n in names[2:] if n.lower().endswith(".rels")]
    parts = [n for n in names[2:] if not n.lower().endswith(".rels")]
    assert names[2:] == rels + parts, "relationship parts come before the other parts"
    assert rels == sorted(rels, key=lambda n: byte_key("/" + source_of(n)))
    assert parts == sorted(parts, key=byte_key)

    for info in infos:
        assert info.compress_type == zipfile.ZIP_DEFLATED, info.filename
        assert info.date_time == (1980, 1, 1, 0, 0, 0), info.filename
        assert info.external_attr >> 16 == 0o100644, info.filename
        assert info.create_system == 3, info.filename
        assert (info.flag_bits & 0x800 != 0) == (not info.filename.isascii()), info.filename
        assert info.extra == b"" and info.comment == b"", info.filename

    # [Content_Types].xml keeps its bytes; other parts keep theirs; relationship
    # parts are written anew but hold the same relationships.
    ct = next(k for k in original if k.lower() == "[content_types].xml")
    assert written["[Content_Types].xml"] == original[ct]
    original_parts = {k: v for k, v in original.items()
                      if k.lower() != "[content_types].xml" and not k.lower().endswith(".rels")}
    assert {k: v for k, v in written.items() if k in parts} == original_parts
    original_rels = {source_of(k).lower(): relationships(v)
                     for k, v in original.items() if k.lower().endswith(".rels")}
    written_rels = {source_of(k).lower(): relationships(v) for k, v in written.items() if k in rels}
    written_rels[""] = relationships(written["_rels/.rels"])
    original_rels.setdefault("", [])
    assert written_rels == original_rels
