"""Every corpus document opened and saved unedited by document_roundtrip.

The promise checked here is the one users rely on most: what nobody changed comes back
as it was. Every part but the relationship parts and [Content_Types].xml must keep its
bytes; those two are written anew and must lose nothing (docx_equiv compares them as
sets); and saving the saved file again must give the same archive, byte for byte.
Documents in the strict vocabulary are held to the same promise: their parts are
found through the strict relationship types and kept as read.
"""

import os
import pathlib
import subprocess
import zipfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOLS = ROOT / os.environ.get("TAVRO_TOOLS_DIR", "build/main/tests/tools")  # relative: to ROOT
TOOL = TOOLS / "document_roundtrip"

pytestmark = pytest.mark.skipif(
    not TOOL.is_file(), reason=f"document_roundtrip is not built (looked in {TOOLS}; set TAVRO_TOOLS_DIR)")


def save(src, dst):
    proc = subprocess.run([str(TOOL), str(src), str(dst)], capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stdout + proc.stderr


def rewritten(name):
    """The parts a save always writes anew."""
    return name == "[Content_Types].xml" or name.lower().endswith(".rels")


def kept_parts(path):
    with zipfile.ZipFile(path) as z:
        return {i.filename: z.read(i) for i in z.infolist() if not i.is_dir() and not rewritten(i.filename)}


def test_document_roundtrip(corpus_document, tmp_path, equiv):
    first = tmp_path / "1.docx"
    second = tmp_path / "2.docx"
    save(corpus_document, first)

    before, after = kept_parts(corpus_document), kept_parts(first)
    assert sorted(after) == sorted(before), "the saved package has other parts"
    changed = [name for name in before if before[name] != after[name]]
    assert changed == [], f"unedited parts not kept byte for byte: {changed}"

    differences = list(equiv.compare(equiv.load(str(corpus_document)), equiv.load(str(first))))
    assert differences == [], "\n".join(differences[:10])

    save(first, second)
    assert second.read_bytes() == first.read_bytes(), "a second round trip gives other bytes"
