"""Every corpus document read into the model and written back by model_roundtrip.

The tool models the main part and every part it reaches, writes each through its
writer and gates each written part for well-formedness itself. Here every header,
footer, footnotes, endnotes, styles, settings, font-table, numbering, glossary and
theme part must have been modelled, the settings, font table and glossary unchanged must come back
byte for byte, a second round trip over the output must give the same bytes, and
docx_equiv must find nothing lost. A document in the strict vocabulary has its main
part, and every other strict part, copied as read instead.

"Nothing lost" reads docx_equiv's verdict as the writers are meant to keep content: a
part may differ only where a writer names what the source left implicit (an attribute
with its default value, such as the column count of w:cols) or spells an on/off value
in its own token ("false" for "0", a bare element for "true"). Every other
difference counts.
"""

import os
import pathlib
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SHARED = ROOT.parent / "shared"
CORPUS = SHARED / "corpus"
EQUIV = SHARED / "tools" / "docx_equiv.py"
TOOLS = ROOT / os.environ.get("TAVRO_TOOLS_DIR", "build/main/tests/tools")  # relative: to ROOT
TOOL = TOOLS / "model_roundtrip"

DOCUMENTS = sorted(CORPUS.glob("*.docx"))

pytestmark = [
    pytest.mark.skipif(not TOOL.is_file(),
                       reason=f"model_roundtrip is not built (looked in {TOOLS}; set TAVRO_TOOLS_DIR)"),
    pytest.mark.skipif(not DOCUMENTS, reason=f"no corpus documents in {CORPUS}"),
    pytest.mark.skipif(not EQUIV.is_file(), reason=f"the package comparison {EQUIV} is absent"),
]

REL_NS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
STRICT_WORD_NS = "http://purl.oclc.org/ooxml/wordprocessingml/main"
# Parts reached from the main part; the tool must model each one the input has.
MODELLED_TYPES = ("/header", "/footer", "/footnotes", "/endnotes", "/styles", "/settings", "/fontTable",
               "/numbering", "/glossaryDocument", "/theme")
# Parts that come back byte for byte when their model is unchanged: the settings writer
# returns the bytes as read, the glossary writer splices only changed entries, and
# saving keeps an unchanged font table.
VERBATIM_TYPES = ("/settings", "/fontTable", "/glossaryDocument")
ON_OFF = ({"0", "false", "off"}, {"1", "true", "on"})


def run_tool(src, dst):
    proc = subprocess.run([str(TOOL), str(src), str(dst)], capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    modelled = [line.split(" ", 1)[1] for line in lines if line.startswith("modelled ")]
    # Parts in the strict vocabulary, which no reader models: copied as read.
    kept = [line.split(" ")[1] for line in lines if line.startswith("kept ")]
    # What each story's model held: fields, equations modelled and equations retained.
    counted = [line.split(" ", 1)[1] for line in lines if line.startswith("counted ")]
    return modelled, kept, counted


def same_value(a, b):
    return a == b or any(a in s and b in s for s in ON_OFF)


def first_loss(a, b, path=""):
    """The first place where tree b (docx_equiv's normal form) lost or changed something of a."""
    if a[0] != b[0]:
        return f"{path}: element {a[0]} became {b[0]}"
    here = f"{path}/{a[0].split('}')[-1]}"
    saved = dict(b[1])
    for name, value in a[1]:
        if name not in saved:
            if name.endswith("}val") and value in ON_OFF[1]:
                continue  # a bare on/off element is true
            return f"{here}: attribute {name} lost"
        if not same_value(value, saved[name]):
            return f"{here}: attribute {name} {value!r} became {saved[name]!r}"
    if a[2] != b[2]:
        return f"{here}: text {a[2]!r} became {b[2]!r}"
    for i, (x, y) in enumerate(zip(a[3], b[3])):
        loss = first_loss(x, y, f"{here}[{i}]")
        if loss:
            return loss
    if len(a[3]) != len(b[3]):
        return f"{here}: {len(a[3])} children became {len(b[3])}"
    if a[4] != b[4]:
        return f"{here}: tail text {a[4]!r} became {b[4]!r}"
    return None


def losses(equiv, original, saved):
    a, b = equiv.load(str(original)), equiv.load(str(saved))
    found = []
    for difference in equiv.compare(a, b):
        name = difference.split(":", 1)[0]
        if name in a and name in b and name.lower().endswith(".xml"):
            loss = first_loss(equiv.norm(ET.fromstring(a[name])), equiv.norm(ET.fromstring(b[name])))
            if loss:
                found.append(f"{name}: {loss}")
        else:
            found.append(difference)
    return found


def modelled_parts(doc, types=MODELLED_TYPES):
    """The modelled parts the main part's relationships reach, as absolute part names."""
    with zipfile.ZipFile(doc) as z:
        names = {"/" + n for n in z.namelist()}
        try:
            rels = ET.fromstring(z.read("word/_rels/document.xml.rels"))
        except KeyError:
            return []
    found = []
    for rel in rels.iter(REL_NS + "Relationship"):
        if rel.get("TargetMode") == "External" or not rel.get("Type", "").endswith(types):
            continue
        target = rel.get("Target", "")
        part = target if target.startswith("/") else "/word/" + target
        if part in names:
            found.append(part)
    return found


def is_strict(doc):
    with zipfile.ZipFile(doc) as z:
        try:
            return STRICT_WORD_NS.encode() in z.read("word/document.xml")[:4096]
        except KeyError:
            return False


@pytest.fixture(scope="module")
def out_dir(tmp_path_factory):
    return tmp_path_factory.mktemp("model_roundtrip")


@pytest.mark.parametrize("doc", DOCUMENTS, ids=[d.name for d in DOCUMENTS])
def test_model_roundtrip(doc, out_dir, equiv):
    first = out_dir / ("1_" + doc.name)
    second = out_dir / ("2_" + doc.name)
    modelled, kept, counted = run_tool(doc, first)
    if is_strict(doc):
        # The main part and every strict part it reaches are kept as read.
        assert "/word/document.xml" in kept, "the strict main part was not kept"
    else:
        assert modelled, "no part was modelled"
        assert not kept, f"transitional parts kept unmodelled: {kept}"
    missing = [p for p in modelled_parts(doc) if p not in modelled and p not in kept]
    assert not missing, f"parts not modelled: {missing}"
    with zipfile.ZipFile(doc) as a, zipfile.ZipFile(first) as b:
        rewritten = [p for p in modelled_parts(doc, VERBATIM_TYPES) if a.read(p[1:]) != b.read(p[1:])]
    assert not rewritten, f"unchanged parts not kept byte for byte: {rewritten}"

    assert run_tool(first, second) == (modelled, kept, counted), "the written parts model differently"
    assert first.read_bytes() == second.read_bytes(), "a second round trip gives other bytes"

    found = losses(equiv, doc, first)
    assert found == [], "\n".join(found[:10])
