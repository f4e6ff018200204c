"""to_pdf() after edits: the document keeps its output engine across edits and reuses what
they left alone, and the PDF must be the one a freshly opened copy of the edited
document gives, byte for byte."""

import random

import pytest

import docx_builder
import tavro


def long_document(paragraphs=240):
    document = tavro.Document()
    for i in range(paragraphs):
        document.add_paragraph(f"paragraph {i} " + "word " * (i % 37))
    return document


def edit_text(document):
    document.paragraphs[120].runs[0].text = "changed text"


def edit_text_far(document):
    document.paragraphs[1800].runs[0].text = "changed text far on"


def edit_bold(document):
    document.paragraphs[121].runs[0].font.bold = True


def edit_add(document):
    document.add_paragraph("a new last paragraph " * 5)


def edit_first(document):
    document.paragraphs[0].runs[0].text = "a first paragraph now long enough to take two lines " * 3


def edit_pages_longer(document):
    # Every later page moves: pagination never meets the pages it had.
    document.paragraphs[60].runs[0].text = "a paragraph that now fills pages " * 120


def edit_italic_far(document):
    document.paragraphs[200].runs[0].font.italic = True


# The embedded fonts number glyphs in the order the document first uses them: letters
# used nowhere else, first on a late page and then on an early one in the other order,
# renumber the glyphs that the late page (unchanged itself) draws.
def edit_new_letters_late(document):
    document.paragraphs[220].runs[0].text = "quartz jinx"


def edit_new_letters_early(document):
    document.paragraphs[2].runs[0].text = "jinx quartz"


def edit_colour_far(document):
    document.paragraphs[180].runs[0].font.color = (0, 0, 255)


def edit_size_early(document):
    document.paragraphs[5].runs[0].font.size = 14


def edit_last(document):
    document.paragraphs[-1].runs[0].text = "the last paragraph, now longer " * 4


def edit_bold_last(document):
    document.paragraphs[-1].runs[0].font.bold = True


def long_document_with_table(paragraphs=240):
    document = long_document(paragraphs)
    document.add_table(3, 2)
    for row in range(3):
        for column in range(2):
            document.tables[0].cell(row, column).text = f"cell {row} {column}"
    for i in range(40):
        document.add_paragraph(f"after the table {i} " + "word " * (i % 23))
    return document


def edit_table_cell(document):
    document.tables[0].cell(1, 1).text = "a changed cell"


def edit_after_table(document):
    document.paragraphs[-20].runs[0].text = "changed after the table"


@pytest.mark.parametrize("edits", [[edit_text], [edit_bold], [edit_add], [edit_first], [edit_pages_longer],
                                   [edit_text, edit_bold, edit_first],
                                   [edit_italic_far, edit_pages_longer, edit_text],
                                   [edit_new_letters_late, edit_new_letters_early], [edit_colour_far],
                                   [edit_size_early, edit_colour_far, edit_add]],
                         ids=["text", "bold", "added", "first", "pages-longer", "several", "moving",
                              "glyphs-renumbered", "colour", "size-colour-added"])
def test_pdf_after_edits_equals_a_fresh_copy(edits, tmp_path):
    check_edits(long_document(), edits, tmp_path)


# Long enough (over a hundred pages) that a restarted pass unpacks and finishes its
# kept pages, and checks the body's paragraphs, in several runs on several threads.
@pytest.mark.parametrize("edits", [[edit_text, edit_text_far], [edit_add, edit_text_far, edit_bold],
                                   [edit_new_letters_late, edit_new_letters_early]],
                         ids=["texts", "added-texts", "glyphs-renumbered"])
def test_pdf_of_many_pages_after_edits_equals_a_fresh_copy(edits, tmp_path):
    check_edits(long_document(2400), edits, tmp_path)


@pytest.mark.parametrize("edits", [[edit_last], [edit_bold_last], [edit_first, edit_last]],
                         ids=["last", "bold-last", "first-last"])
def test_pdf_after_edits_at_the_ends_equals_a_fresh_copy(edits, tmp_path):
    check_edits(long_document(), edits, tmp_path)


# A body with a table never restarts its pagination; its pages are laid out afresh
# (through the caches) and must still be what a fresh copy gives.
@pytest.mark.parametrize("edits", [[edit_table_cell], [edit_after_table], [edit_table_cell, edit_text]],
                         ids=["cell", "after", "cell-text"])
def test_pdf_of_a_body_with_a_table_after_edits_equals_a_fresh_copy(edits, tmp_path):
    check_edits(long_document_with_table(), edits, tmp_path)


HEADER = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header"
FOOTER = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer"
FOOTNOTES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"
ENDNOTES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes"
WML = "application/vnd.openxmlformats-officedocument.wordprocessingml."
PAGE = ('<w:pgSz w:w="6000" w:h="6000"/><w:pgMar w:top="720" w:right="720" w:bottom="720" w:left="720" '
        'w:header="300" w:footer="300" w:gutter="0"/>')
# Each section's start kind and page numbering, in turn.
SECTION_KINDS = ['<w:type w:val="nextPage"/>', '<w:type w:val="continuous"/>',
                 '<w:type w:val="oddPage"/><w:pgNumType w:start="7"/>',
                 '<w:pgNumType w:fmt="lowerRoman" w:start="2"/><w:titlePg/>', '<w:type w:val="evenPage"/>']


def story_xml(root, body):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:{root} xmlns:w="{docx_builder.W}" '
            f'xmlns:r="{docx_builder.R}">{body}</w:{root}>')


def notes_xml(kind):
    notes = f'<w:{kind} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{kind}>'
    for note in range(1, 4):
        notes += (f'<w:{kind} w:id="{note}"><w:p><w:r><w:{kind}Ref/></w:r><w:r><w:t>{kind} {note} '
                  + "note words " * (4 * note) + f'</w:t></w:r></w:p></w:{kind}>')
    return story_xml(f"{kind}s", notes)


def sectioned_document(paragraphs=300):
    """Sections of 60 paragraphs, every start kind, page numbers restarting, a first-page
    header, a header with a watermark, a page-number footer, footnote and endnote
    references and bookmarks: what a restart must reuse soundly."""
    body = ""
    for i in range(paragraphs):
        body += "<w:p>"
        if i % 60 == 59:
            body += (f'<w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>'
                     f'<w:headerReference w:type="first" r:id="rIdH1"/><w:footerReference w:type="default" '
                     f'r:id="rIdF"/>{SECTION_KINDS[(i // 60) % 5]}{PAGE}</w:sectPr></w:pPr>')
        if i % 11 == 5:
            body += f'<w:bookmarkStart w:id="{i}" w:name="mark{i}"/>'
        body += f"<w:r><w:t>paragraph {i} " + "word " * (i % 13) + "</w:t></w:r>"
        if i % 7 == 3:
            kind = "endnote" if i % 3 == 0 else "footnote"
            body += f'<w:r><w:{kind}Reference w:id="{1 + i % 3}"/></w:r>'
        if i % 11 == 5:
            body += f'<w:bookmarkEnd w:id="{i}"/>'
        body += "</w:p>"
    body += f"<w:sectPr>{PAGE}</w:sectPr>"
    watermark = ('<w:p><w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" style="position:absolute;'
                 'width:200pt;height:60pt;rotation:315" fillcolor="silver"><v:textpath string="DRAFT"/></v:shape>'
                 '</w:pict></w:r><w:r><w:t>the header</w:t></w:r></w:p>')
    parts = [
        ("rIdH", HEADER, "header1.xml", WML + "header+xml", story_xml("hdr", watermark)),
        ("rIdH1", HEADER, "header2.xml", WML + "header+xml",
         story_xml("hdr", "<w:p><w:r><w:t>a first page</w:t></w:r></w:p>")),
        ("rIdF", FOOTER, "footer1.xml", WML + "footer+xml",
         story_xml("ftr", '<w:p><w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>')),
        ("rIdFn", FOOTNOTES, "footnotes.xml", WML + "footnotes+xml", notes_xml("footnote")),
        ("rIdEn", ENDNOTES, "endnotes.xml", WML + "endnotes+xml", notes_xml("endnote")),
    ]
    return tavro.Document.from_bytes(docx_builder.package(body, parts=parts))


def edit_third_section(document):
    document.paragraphs[150].runs[0].text = "changed in the third section"


def edit_continuous_section(document):
    document.paragraphs[100].runs[0].text = "changed in the continuous section, now long enough for two lines"


def edit_section_end(document):
    document.paragraphs[119].runs[0].text = "the end of the second section"


def edit_note_paragraph(document):
    document.paragraphs[213].runs[0].text = "a paragraph with a note, changed"


def edit_bookmarked(document):
    document.paragraphs[225].runs[0].font.bold = True


def edit_roman_section(document):
    document.paragraphs[190].runs[0].text = "in the roman section " * 6


@pytest.mark.parametrize("edits", [[edit_third_section], [edit_continuous_section], [edit_section_end],
                                   [edit_note_paragraph], [edit_bookmarked],
                                   [edit_roman_section, edit_third_section, edit_add]],
                         ids=["third-section", "continuous", "section-end", "note", "bookmarked", "several"])
def test_pdf_of_a_sectioned_document_with_notes_after_edits_equals_a_fresh_copy(edits, tmp_path):
    check_edits(sectioned_document(), edits, tmp_path)


@pytest.mark.parametrize("seed", range(4))
def test_pdf_of_a_sectioned_document_after_random_edits_equals_a_fresh_copy(seed):
    """Random edits (text, bold, italic, an added paragraph) anywhere in the sectioned
    document, each followed by a comparison with a freshly opened copy."""
    rnd = random.Random(seed)
    document = sectioned_document(240)
    document.to_pdf()
    for step in range(6):
        paragraph = document.paragraphs[rnd.randrange(len(document.paragraphs))]
        kind = rnd.randrange(4)
        if kind == 0 and paragraph.runs:
            paragraph.runs[0].text = f"edited {seed} {step} " + "word " * rnd.randrange(40)
        elif kind == 1 and paragraph.runs:
            paragraph.runs[0].font.bold = True
        elif kind == 2 and paragraph.runs:
            paragraph.runs[0].font.italic = True
        else:
            document.add_paragraph(f"added {seed} {step}")
        pdf = document.to_pdf()
        assert tavro.Document.from_bytes(document.to_bytes()).to_pdf() == pdf, (seed, step, kind)


def check_edits(document, edits, tmp_path):
    before = document.to_pdf()
    for edit in edits:
        edit(document)
        document.to_pdf()
    after = document.to_pdf()
    assert after != before
    # Written again with nothing changed: every page taken as it was, the same file.
    assert document.to_pdf() == after
    path = tmp_path / "edited.docx"
    document.save(str(path))
    assert tavro.Document.open(str(path)).to_pdf() == after
