"""Body content edits over the corpus, end to end: each document gets a paragraph and a
table added, the table removed again, is saved and reopened; the package must then
differ from the input only by that paragraph, as docx_equiv sees it.

The main part is rewritten from the model once the body changed, so its comparison
removes the added paragraph from the saved tree and reads docx_equiv's normal form of
both as the model round trip does (a writer may name a default the source left
implicit, or spell an on/off value in its own token; nothing may be lost or changed);
every other part must be equivalent as it stands.
"""

import io
import xml.etree.ElementTree as ET
import zipfile

import pytest

import docx_builder
from test_model_roundtrip import first_loss

W = "{%s}" % docx_builder.W
STRICT_WORD_NS = b"http://purl.oclc.org/ooxml/wordprocessingml/main"
ADDED = "Added at the end of the body."
MAIN = "/word/document.xml"


def main_part_name(parts):
    rels = ET.fromstring(parts["/_rels/.rels"])
    for rel in rels:
        if rel.get("Type", "").endswith("/officeDocument"):
            target = rel.get("Target", "")
            return target if target.startswith("/") else "/" + target
    return MAIN


def without_added_paragraph(xml_bytes):
    """The main part's tree with its last body item, which must be the added paragraph,
    taken out."""
    root = ET.fromstring(xml_bytes)
    body = root.find(W + "body")
    items = [e for e in body if e.tag != W + "sectPr"]
    added = items[-1]
    assert added.tag == W + "p", f"the last body item is {added.tag}"
    assert "".join(t.text or "" for t in added.iter(W + "t")) == ADDED
    body.remove(added)
    return root


def load(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {"/" + i.filename.lstrip("/"): z.read(i) for i in z.infolist() if not i.is_dir()}


def body_item_count(xml_bytes):
    body = ET.fromstring(xml_bytes).find(W + "body")
    return len([e for e in body if e.tag != W + "sectPr"])


def test_add_and_remove_body_content(corpus_document, equiv):
    import tavro
    original = corpus_document.read_bytes()
    a = load(original)
    main = main_part_name(a)
    doc = tavro.Document.from_bytes(original)
    if STRICT_WORD_NS in a[main][:4096]:
        # Such a body is kept as read, so an edit would be lost at the save: refused.
        with pytest.raises(tavro.TavroError, match="strict vocabulary"):
            doc.add_paragraph(ADDED)
        assert doc.to_bytes() == tavro.Document.from_bytes(original).to_bytes()
        return
    paragraphs, tables = len(doc.paragraphs), len(doc.tables)
    assert doc.add_paragraph(ADDED).text == ADDED
    assert len(doc.add_table(2, 3).rows) == 2
    assert len(doc.tables) == tables + 1
    # The table is the item after the added paragraph: remove it again.
    assert doc.remove_content(body_item_count(a[main]) + 1) is True
    saved = doc.to_bytes()

    reopened = tavro.Document.from_bytes(saved)
    assert len(reopened.paragraphs) == paragraphs + 1
    assert reopened.paragraphs[-1].text == ADDED
    assert len(reopened.tables) == tables

    b = load(saved)
    differences = [d for d in equiv.compare(a, b) if not d.startswith(main + ":")]
    assert differences == [], "\n".join(differences[:10])
    before = equiv.norm(ET.fromstring(a[main]))
    after = equiv.norm(without_added_paragraph(b[main]))
    loss = first_loss(before, after)
    assert loss is None, f"{main}: {loss}"
