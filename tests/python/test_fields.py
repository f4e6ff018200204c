"""Runs that stand for fields: their text, their formatting and their text set from
Python, checked through a save and a reopen."""

import io
import zipfile

import pytest

import tavro

from docx_builder import package


def begin(attrs=""):
    return f'<w:fldChar w:fldCharType="begin"{attrs}/>'


SEPARATE = '<w:fldChar w:fldCharType="separate"/>'
END = '<w:fldChar w:fldCharType="end"/>'


def reopened(doc):
    return tavro.Document.from_bytes(doc.to_bytes())


def saved_document_xml(doc):
    with zipfile.ZipFile(io.BytesIO(doc.to_bytes())) as archive:
        return archive.read("word/document.xml").decode()


# A caption as generated documents write it: the label, the number field and the text
# after it, in one run or spread over the field's first and last runs.
CAPTIONS = [
    pytest.param(
        '<w:p><w:r><w:t xml:space="preserve">Figure </w:t>' + begin() +
        '<w:instrText> SEQ Figure </w:instrText>' + SEPARATE + '<w:t>1</w:t>' + END +
        '<w:t>: caption</w:t></w:r></w:p>', id="one-run"),
    pytest.param(
        '<w:p><w:r><w:t xml:space="preserve">Figure </w:t>' + begin() + '</w:r>'
        '<w:r><w:instrText> SEQ Figure </w:instrText></w:r><w:r>' + SEPARATE + '</w:r>'
        '<w:r><w:t>1</w:t>' + END + '<w:t>: caption</w:t></w:r></w:p>', id="boundary-runs"),
]


@pytest.mark.parametrize("body", CAPTIONS)
def test_text_beside_a_field_in_its_runs_is_kept(body):
    doc = tavro.Document.from_bytes(package(body))
    assert doc.paragraphs[0].text == "Figure 1: caption"
    texts = [r.text for r in doc.paragraphs[0].runs]
    # Unedited, and with the part written again (an edit elsewhere in the body).
    again = reopened(doc)
    assert again.paragraphs[0].text == "Figure 1: caption"
    assert [r.text for r in again.paragraphs[0].runs] == texts
    doc.add_paragraph("more")
    xml = saved_document_xml(doc)
    assert "Figure </w:t>" in xml and ">: caption</w:t>" in xml and "SEQ Figure" in xml
    assert reopened(doc).paragraphs[0].text == "Figure 1: caption"
