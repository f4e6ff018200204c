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


COMPLEX_FIELD = (
    '<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>'
    '<w:r><w:rPr><w:sz w:val="20"/></w:rPr>' + begin() + '</w:r>'
    '<w:r><w:rPr><w:sz w:val="20"/></w:rPr><w:instrText> PAGE </w:instrText></w:r>'
    '<w:r><w:rPr><w:sz w:val="20"/></w:rPr>' + SEPARATE + '</w:r>'
    '<w:r><w:rPr><w:noProof/><w:sz w:val="20"/></w:rPr><w:t>3</w:t></w:r>'
    '<w:r><w:rPr><w:sz w:val="20"/></w:rPr>' + END + '</w:r></w:p>')
SIMPLE_FIELD = ('<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>'
                '<w:fldSimple w:instr=" PAGE "><w:r><w:rPr><w:sz w:val="20"/></w:rPr><w:t>3</w:t></w:r>'
                '</w:fldSimple></w:p>')
EMPTY_SIMPLE_FIELD = '<w:p><w:r><w:t>Page </w:t></w:r><w:fldSimple w:instr=" PAGE "/></w:p>'

# The run standing for a field reads the properties of the field's first run.
FIELDS = [
    pytest.param(COMPLEX_FIELD, 10.0, id="complex"),
    pytest.param(SIMPLE_FIELD, 10.0, id="simple"),
    pytest.param(EMPTY_SIMPLE_FIELD, None, id="empty-simple"),
]

EDITS = [
    ("bold", True),
    ("italic", False),
    ("name", "Tahoma"),
    ("size", 228600),  # 18 pt
    ("color", tavro.RGBColor(0x12, 0x34, 0x56)),
    ("underline", tavro.WD_UNDERLINE.DOUBLE),
    ("strike", True),
]


@pytest.mark.parametrize("body, size", FIELDS)
def test_formatting_of_a_field_run_survives_a_save(body, size):
    doc = tavro.Document.from_bytes(package(body))
    run = doc.paragraphs[0].runs[1]
    assert (run.font.size.pt if run.font.size is not None else None) == size
    for prop, value in EDITS:
        setattr(run.font, prop, value)
    again = reopened(doc)
    font = again.paragraphs[0].runs[1].font
    assert [getattr(font, prop) for prop, _ in EDITS] == [value for _, value in EDITS]
    assert again.paragraphs[0].text == doc.paragraphs[0].text
    assert again.paragraphs[0].runs[0].font.bold is None  # the run before stays as it was


def test_edits_go_onto_every_run_of_the_field_and_keep_the_rest():
    doc = tavro.Document.from_bytes(package(COMPLEX_FIELD))
    doc.paragraphs[0].runs[1].font.bold = True
    xml = saved_document_xml(doc)
    # Five runs, each bold, each keeping its own size; the result run keeps w:noProof.
    assert xml.count("<w:b/>") == 5
    assert xml.count('<w:sz w:val="20"/>') == 5
    assert "<w:noProof/>" in xml
    again = reopened(doc)
    again.paragraphs[0].runs[1].font.bold = None  # cleared again: from every run
    assert "<w:b/>" not in saved_document_xml(again)
    assert reopened(again).paragraphs[0].runs[1].font.bold is None


# Setting a run's text makes its content one text item, whatever it held: a run that
# stood for a field becomes a plain text run, and keeps the properties it reads.
@pytest.mark.parametrize("body, size", FIELDS)
def test_setting_the_text_of_a_field_run_replaces_the_field(body, size):
    doc = tavro.Document.from_bytes(package(body))
    run = doc.paragraphs[0].runs[1]
    run.text = "three"
    assert run.text == "three"
    xml = saved_document_xml(doc)
    assert "PAGE" not in xml and "fldChar" not in xml and "fldSimple" not in xml
    again = reopened(doc)
    assert [r.text for r in again.paragraphs[0].runs] == ["Page ", "three"]
    font = again.paragraphs[0].runs[1].font
    assert (font.size.pt if font.size is not None else None) == size
