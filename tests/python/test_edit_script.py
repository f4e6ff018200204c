"""An edit session as a user writes one: remove an item, add paragraphs and runs and
format them, add a table and fill it, save, reopen and read every value back.

Beside the values, the saved package must hold only the intended changes: docx_equiv
finds no difference outside the main document part, and inside it every body item the
script did not touch is the same tree as before (docx_equiv's normal form), in order,
followed by the added items and the final section properties."""

import io
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro
from tavro import WD_ALIGN_PARAGRAPH, WD_CELL_VERTICAL_ALIGNMENT, WD_UNDERLINE, Inches, Length, Pt, RGBColor

from conftest import configured_corpus_dir, corpus_missing_message
from docx_builder import W, package

MAIN = "/word/document.xml"

FIXTURE_BODY = (
    '<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Title</w:t></w:r></w:p>'
    '<w:p><w:r><w:t>Kept paragraph</w:t></w:r></w:p>'
    '<w:tbl><w:tblGrid><w:gridCol w:w="4680"/><w:gridCol w:w="4680"/></w:tblGrid>'
    '<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr>'
    '</w:tbl>'
    '<w:p><w:r><w:t xml:space="preserve">Last </w:t></w:r></w:p>'
    '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:cols w:space="720"/></w:sectPr>')
FIXTURE_STYLES = ('<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
                  '</w:style>')

CORPUS_DOCUMENTS = ["a__docx__tables.docx", "b__features_steps_test_files_par-known-paragraphs.docx"]

ADDED_TEXT = ["Edited heading with a second run", "Second added paragraph"]
CELL_TEXT = [["r0c0", "r0c1", "r0c2"], ["r1c0", "r1c1", "r1c2"]]


def run_script(doc):
    """The edits. Structural edits make earlier handles stale, so each step fetches
    what it changes afresh, as a user following the re-fetch hints does."""
    assert doc.remove_content(0) is True

    doc.add_paragraph("Edited heading")
    doc.paragraphs[-1].add_run(" with a second run")
    first, second = doc.paragraphs[-1].runs[0], doc.paragraphs[-1].runs[1]
    first.font.name = "Arial"
    first.font.size = Pt(14)
    first.font.color = RGBColor(0x12, 0x34, 0x56)
    first.font.bold = True
    first.font.italic = False
    first.font.underline = WD_UNDERLINE.DOUBLE
    second.font.underline = True
    second.font.strike = True
    second.font.size = 133350
    fmt = doc.paragraphs[-1].paragraph_format
    fmt.alignment = WD_ALIGN_PARAGRAPH.CENTER
    fmt.left_indent = Inches(0.5)
    fmt.right_indent = Inches(0.25)
    fmt.first_line_indent = -Inches(0.25)
    fmt.space_before = Pt(6)
    fmt.space_after = Pt(12)
    fmt.line_spacing = 1.5
    fmt.keep_with_next = True
    fmt.keep_together = True
    fmt.widow_control = False

    doc.add_paragraph("Second added paragraph")
    fmt = doc.paragraphs[-1].paragraph_format
    fmt.alignment = WD_ALIGN_PARAGRAPH.RIGHT
    fmt.line_spacing = Pt(18)
    fmt.page_break_before = True

    doc.add_table(2, 3)
    for r, row in enumerate(CELL_TEXT):
        for c, text in enumerate(row):
            doc.tables[-1].cell(r, c).text = text
    doc.tables[-1].cell(0, 0).width = Inches(1)
    doc.tables[-1].cell(0, 0).vertical_alignment = WD_CELL_VERTICAL_ALIGNMENT.CENTER
    doc.tables[-1].cell(1, 2).vertical_alignment = WD_CELL_VERTICAL_ALIGNMENT.BOTTOM
    doc.tables[-1].cell(1, 1).paragraphs[0].runs[0].font.italic = True

    # Content added and removed again leaves nothing behind.
    doc.add_paragraph("scratch")
    items = body_item_count(doc)
    assert doc.remove_content(items - 1) is True
    assert doc.remove_content(items + 5) is False


def body_item_count(doc):
    return len(body_items(main_tree(doc.to_bytes())))


def read_back(doc):
    """Every value the script set, read through the handles of a reopened document."""
    heading, second_paragraph = doc.paragraphs[-2], doc.paragraphs[-1]
    first, second = heading.runs[0].font, heading.runs[1].font
    fmt, fmt2 = heading.paragraph_format, second_paragraph.paragraph_format
    table = doc.tables[-1]
    assert [heading.text, second_paragraph.text] == ADDED_TEXT
    assert (first.name, first.size, first.color, first.bold, first.italic, first.underline) == (
        "Arial", Pt(14), RGBColor(0x12, 0x34, 0x56), True, False, WD_UNDERLINE.DOUBLE)
    assert (second.underline, second.strike, second.size, second.bold) == (True, True, Length(133350), None)
    assert (fmt.alignment, fmt.left_indent, fmt.right_indent, fmt.first_line_indent) == (
        WD_ALIGN_PARAGRAPH.CENTER, Inches(0.5), Inches(0.25), -Inches(0.25))
    assert (fmt.space_before, fmt.space_after, fmt.line_spacing) == (Pt(6), Pt(12), 1.5)
    assert (fmt.keep_with_next, fmt.keep_together, fmt.widow_control, fmt.page_break_before) == (
        True, True, False, None)
    assert (fmt2.alignment, fmt2.line_spacing, fmt2.page_break_before) == (
        WD_ALIGN_PARAGRAPH.RIGHT, Pt(18), True)
    assert [[cell.text for cell in row.cells] for row in table.rows] == CELL_TEXT
    assert table.cell(0, 0).width == Inches(1)
    assert table.cell(0, 1).width is None
    assert table.cell(0, 0).vertical_alignment == WD_CELL_VERTICAL_ALIGNMENT.CENTER
    assert table.cell(1, 2).vertical_alignment == WD_CELL_VERTICAL_ALIGNMENT.BOTTOM
    assert table.cell(1, 1).paragraphs[0].runs[0].font.italic is True
    assert "scratch" not in [p.text for p in doc.paragraphs]


def main_tree(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return ET.fromstring(archive.read("word/document.xml"))


def body_items(root):
    return [child for child in root.find(f"{{{W}}}body") if child.tag != f"{{{W}}}sectPr"]


def final_section(root):
    return root.find(f"{{{W}}}body").find(f"{{{W}}}sectPr")


def check_only_intended_changes(equiv, original, saved):
    differences = equiv.compare(equiv.load(str(original)), equiv.load(str(saved)))
    assert all(d.startswith(MAIN + ":") for d in differences), differences

    before, after = main_tree(original.read_bytes()), main_tree(saved.read_bytes())
    kept = body_items(before)[1:]
    items = body_items(after)
    assert len(items) == len(kept) + 3, "expected the kept items, two paragraphs and a table"
    for i, (a, b) in enumerate(zip(kept, items)):
        assert equiv.norm(a) == equiv.norm(b), f"body item {i + 1}: {equiv.first_difference(equiv.norm(a), equiv.norm(b))}"
    assert [item.tag.split("}")[-1] for item in items[len(kept):]] == ["p", "p", "tbl"]
    if final_section(before) is not None:
        assert list(after.find(f"{{{W}}}body"))[-1].tag == f"{{{W}}}sectPr"
    # The top-level attributes and declarations of the part stay.
    assert before.attrib == after.attrib


def edited_copy(source, tmp_path):
    doc = tavro.Document.open(str(source))
    run_script(doc)
    saved = tmp_path / "edited.docx"
    doc.save(str(saved))
    return saved


def edit_and_check(source, tmp_path, equiv):
    saved = edited_copy(source, tmp_path)
    reopened = tavro.Document.open(str(saved))
    read_back(reopened)
    check_only_intended_changes(equiv, source, saved)

    # What was saved is stable: saving the reopened document again changes nothing.
    again = tmp_path / "again.docx"
    reopened.save(str(again))
    assert equiv.compare(equiv.load(str(saved)), equiv.load(str(again))) == []


def source_document(name, tmp_path):
    if name == "fixture":
        source = tmp_path / "fixture.docx"
        source.write_bytes(package(FIXTURE_BODY, styles=FIXTURE_STYLES))
        return source
    source = configured_corpus_dir() / name
    if not source.is_file():
        pytest.skip(corpus_missing_message())
    return source


@pytest.mark.parametrize("name", ["fixture"] + CORPUS_DOCUMENTS)
def test_edit_script(name, tmp_path, equiv):
    edit_and_check(source_document(name, tmp_path), tmp_path, equiv)


@pytest.mark.xfail(strict=True, reason="the section reader fills in w:cols w:num=\"1\" when it is absent, and the "
                                       "writer writes it back: an edited body gains that attribute")
@pytest.mark.parametrize("name", ["fixture"] + CORPUS_DOCUMENTS)
def test_edit_script_keeps_the_final_section_properties(name, tmp_path, equiv):
    source = source_document(name, tmp_path)
    saved = edited_copy(source, tmp_path)
    before, after = final_section(main_tree(source.read_bytes())), final_section(main_tree(saved.read_bytes()))
    assert equiv.norm(before) == equiv.norm(after), equiv.first_difference(equiv.norm(before), equiv.norm(after))
