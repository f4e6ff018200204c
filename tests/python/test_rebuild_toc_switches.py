"""Document.rebuild_toc() driven end to end: the TOC switches that choose and shape
the entries, TC fields, a long outline whose page numbers are checked against the
pages of our own PDF, the staged bookmarks of one session, and the borrow that keeps
other threads out while the document is rewritten."""

import io
import random
import re
import shutil
import subprocess
import threading
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro
from tavro import _tavro as t

from docx_builder import W, package

NS = {"w": W}

TOC_SWITCH_STYLES = "".join(
    f'<w:style w:type="paragraph" w:styleId="Heading{n}"><w:name w:val="heading {n}"/>'
    f'<w:pPr><w:outlineLvl w:val="{n - 1}"/></w:pPr></w:style>' for n in (1, 2, 3)
) + '<w:style w:type="paragraph" w:styleId="MyStyle"><w:name w:val="My Style"/></w:style>'


def toc_switch_field(instruction):
    instruction = instruction.replace("&", "&amp;").replace("<", "&lt;")
    return ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">'
            f'{instruction}</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>'
            '<w:r><w:t>stale</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')


def styled_paragraph(style, text, new_page=False):
    brk = "<w:pageBreakBefore/>" if new_page else ""
    return f'<w:p><w:pPr><w:pStyle w:val="{style}"/>{brk}</w:pPr><w:r><w:t>{text}</w:t></w:r></w:p>'


def tc_paragraph(instruction):
    return f'<w:p><w:fldSimple w:instr="{instruction}"/><w:r><w:t>body text</w:t></w:r></w:p>'


# Everything below the TOC stands on page 2.
SWITCH_BODY = (styled_paragraph("Heading1", "One", new_page=True) + styled_paragraph("Heading2", "Two")
               + styled_paragraph("MyStyle", "Mine") + styled_paragraph("Heading3", "Three")
               + tc_paragraph(' TC &quot;Extra&quot; \\l 2 ') + tc_paragraph(' TC &quot;Noted&quot; \\f x \\n '))


def toc_part(doc):
    return zipfile.ZipFile(io.BytesIO(doc.to_bytes())).read("word/document.xml").decode()


def toc_lines(doc):
    """'TOC{level} {text}' per entry paragraph: w:t texts and run tabs in order, the
    paragraph properties left out; '+tabs' marks a paragraph with a tab stop."""
    root = ET.fromstring(toc_part(doc))
    lines = []
    for p in root.iter(f"{{{W}}}p"):
        style = p.find("w:pPr/w:pStyle", NS)
        if style is None or not style.get(f"{{{W}}}val", "").startswith("TOC"):
            continue
        text = ""
        for child in p:
            if child.tag == f"{{{W}}}pPr":
                continue
            for el in child.iter():
                if el.tag == f"{{{W}}}t":
                    text += el.text or ""
                elif el.tag == f"{{{W}}}tab":
                    text += "\t"
        stops = "+tabs " if p.find("w:pPr/w:tabs", NS) is not None else ""
        lines.append(f"{style.get(f'{{{W}}}val')} {stops}{text}")
    return lines


@pytest.mark.parametrize("instruction, lines", [
    # \n: the levels in its range get no page number.
    (' TOC \\o "1-2" \\n "2-2" ', ["TOC1 +tabs One\t2", "TOC2 Two"]),
    # \p: the separator instead of the tab, and no tab stop.
    (' TOC \\o "1-2" \\p "-" ', ["TOC1 One-2", "TOC2 Two-2"]),
    # \t alone: only the listed style, at its level; the style is found by its name.
    (' TOC \\t "My Style,3" ', ["TOC3 +tabs Mine\t2"]),
    # \t beside \o: heading levels and the custom style together, in document order.
    (' TOC \\o "1-1" \\t "my style,2" ', ["TOC1 +tabs One\t2", "TOC2 +tabs Mine\t2"]),
    # \f without an identifier: every TC field; a TC field's own \n drops its number.
    (' TOC \\f ', ["TOC2 +tabs Extra\t2", "TOC1 Noted"]),
    # \f x: only TC fields of identifier x (any case).
    (' TOC \\f X ', ["TOC1 Noted"]),
    # No \f: TC fields give nothing.
    (' TOC \\o "1-3" ', ["TOC1 +tabs One\t2", "TOC2 +tabs Two\t2", "TOC3 +tabs Three\t2"]),
], ids=["n", "p", "t", "t-with-o", "f", "f-identifier", "no-f"])
def test_switches_shape_the_entries(instruction, lines):
    doc = t.Document.from_bytes(package(toc_switch_field(instruction) + SWITCH_BODY, styles=TOC_SWITCH_STYLES))
    report = doc.rebuild_toc()
    assert report.entry_count == len(lines)
    assert toc_lines(doc) == lines
    assert "stale" not in toc_part(doc)


def test_tc_field_in_a_heading_shares_its_bookmark():
    heading_with_tc = ('<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:pageBreakBefore/></w:pPr>'
                       '<w:fldSimple w:instr=" TC &quot;Side&quot; \\l 2 "/><w:r><w:t>Main</w:t></w:r></w:p>')
    doc = t.Document.from_bytes(package(toc_switch_field(' TOC \\o "1-1" \\f \\h ') + heading_with_tc,
                                        styles=TOC_SWITCH_STYLES))
    report = doc.rebuild_toc()
    assert (report.entry_count, report.bookmark_count) == (2, 1)
    # The TC entry comes before the heading entry of its paragraph.
    assert toc_lines(doc) == ["TOC2 +tabs Side\t2", "TOC1 +tabs Main\t2"]
    anchors = re.findall(r'<w:hyperlink w:anchor="([^"]+)"', toc_part(doc))
    assert len(anchors) == 2 and anchors[0] == anchors[1]


TOC_LABEL_NUMBERING = "".join(
    f'<w:abstractNum w:abstractNumId="{n}"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>'
    f'<w:lvlText w:val="{text}"/>{suffix}</w:lvl></w:abstractNum>'
    for n, text, suffix in [(0, "%1.", ""), (1, "(%1)", '<w:suff w:val="space"/>'),
                            (2, "[%1]", '<w:suff w:val="nothing"/>')]
) + "".join(f'<w:num w:numId="{n + 1}"><w:abstractNumId w:val="{n}"/></w:num>' for n in range(3))


def numbered_heading(num_id, text):
    return (f'<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="{num_id}"/>'
            f'</w:numPr></w:pPr><w:r><w:t>{text}</w:t></w:r></w:p>')


def test_numbering_labels_carry_their_suffix():
    # The last heading is numbered through its style alone.
    styles = TOC_SWITCH_STYLES + ('<w:style w:type="paragraph" w:styleId="ListedHeading"><w:name w:val="heading 1"/>'
                                  '<w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>')
    body = (numbered_heading(1, "Tabbed") + numbered_heading(2, "Spaced") + numbered_heading(3, "Tight")
            + styled_paragraph("ListedHeading", "Styled"))
    doc = t.Document.from_bytes(package(toc_switch_field(' TOC \\o "1-1" \\n ') + body, styles=styles,
                                        numbering=TOC_LABEL_NUMBERING))
    doc.rebuild_toc()
    # The level's suffix is a tab, a space or nothing (the token's name is never written).
    assert toc_lines(doc) == ["TOC1 1.\tTabbed", "TOC1 (1) Spaced", "TOC1 [1]Tight", "TOC1 2.\tStyled"]


# A long outline: three levels over about fifty pages, headings at the top of a page
# and in the middle of one, with filler paragraphs between them.
# With `wide` names, entry lines come near the full width of the text: such a line
# holds its page number but not the longer placeholder that stands in for it while
# the pages are first laid out.
def long_outline(wide=False):
    rng = random.Random(43)
    body, names = [], []
    filler = "<w:p><w:r><w:t>" + "Filler words that take a line or two of the page. " * 3 + "</w:t></w:r></w:p>"
    for i in range(60):
        level = 1 if i % 7 == 0 else (2 if i % 3 else 3)
        name = f"Topic {i:03d} {'alpha beta' if i % 2 else 'gamma'}"
        if wide:
            name += " with words" * (5 + i % 4)
        names.append(name)
        body.append(styled_paragraph(f"Heading{level}", name, new_page=(level == 1 and i > 0)))
        body.extend([filler] * rng.randrange(4, 40))
    return "".join(body), names


def pdf_pages(pdf, tmp_path):
    path = tmp_path / "out.pdf"
    path.write_bytes(pdf)
    text = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True, check=True).stdout
    # White space left out: a long name may break over lines.
    return [re.sub(r"\s+", "", page) for page in text.split("\f")]


@pytest.mark.skipif(not shutil.which("pdftotext"), reason="needs pdftotext")
@pytest.mark.parametrize("wide", [False, True], ids=["short-names", "names-near-the-line-width"])
def test_long_outline_page_numbers_are_the_pages_of_the_pdf(tmp_path, wide):
    body, names = long_outline(wide)
    doc = t.Document.from_bytes(package(toc_switch_field(' TOC \\o "1-3" \\h ') + body, styles=TOC_SWITCH_STYLES))
    report = doc.rebuild_toc()
    assert report.entry_count == len(names)
    lines = toc_lines(doc)
    assert [line.split(" ", 2)[2].rsplit("\t", 1)[0] for line in lines] == names
    shown = {line.split(" ", 2)[2].rsplit("\t", 1)[0]: int(line.rsplit("\t", 1)[1]) for line in lines}
    pages = pdf_pages(doc.to_pdf(), tmp_path)
    assert len([p for p in pages if p.strip()]) >= 50
    for name in names:
        # The TOC lists every name first; the heading itself is on the last page that shows it.
        found = [k + 1 for k, page in enumerate(pages) if name.replace(" ", "") in page]
        assert found, name
        assert shown[name] == found[-1], name


def test_rebuild_within_one_session_keeps_its_own_bookmarks():
    doc = t.Document.from_bytes(package(
        toc_switch_field(' TOC \\o "1-2" ') + styled_paragraph("Heading1", "Alpha", True)
        + styled_paragraph("Heading2", "Beta", True), styles=TOC_SWITCH_STYLES))
    first = doc.rebuild_toc()
    assert (first.entry_count, first.bookmark_count) == (2, 2)
    names = re.findall(r'w:name="(_Toc\d+)"', toc_part(doc))
    # A change of a heading's text in the same session: the rebuild recognises its own
    # bookmarks, keeps their names and adds none.
    doc.paragraphs[-1].runs[0].text = "Beta renamed"
    again = doc.rebuild_toc()
    assert (again.entry_count, again.bookmark_count) == (2, 0)
    assert re.findall(r'w:name="(_Toc\d+)"', toc_part(doc)) == names
    assert toc_lines(doc)[1] == "TOC2 +tabs Beta renamed\t3"


def slow_toc_document():
    """A document with a TOC whose archive takes a while to write: a part of random bytes."""
    noise = random.Random(11).randbytes(24 << 20)
    body = toc_switch_field(' TOC \\o "1-3" ') + styled_paragraph("Heading1", "Alpha", True)
    return t.Document.from_bytes(package(body, styles=TOC_SWITCH_STYLES, extra=[("word/media/noise.bin", noise)]))


def test_rebuild_fails_at_once_while_another_thread_holds_the_document():
    doc = slow_toc_document()
    # Rebuilt once, so that a call that slips in before the worker takes its borrow
    # changes nothing.
    doc.rebuild_toc()
    expected = doc.to_bytes()
    results, errors = [], []
    worker = threading.Thread(target=lambda: results.append(doc.to_bytes()))
    worker.start()
    # This thread runs only because the worker released the interpreter lock.
    while worker.is_alive() and not errors:
        try:
            doc.rebuild_toc()
        except RuntimeError as error:
            errors.append(str(error))
    worker.join()
    assert errors == ["Already borrowed"]
    assert results == [expected]
    assert doc.to_bytes() == expected
    report = doc.rebuild_toc()  # it runs once the borrow is gone
    assert (report.entry_count, report.bookmark_count) == (1, 0)


ONE_PARAGRAPH_FIELD = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">'
                       ' TOC \\h \\z \\c "Figure" </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>'
                       '<w:r><w:t>No table of figures entries found.</w:t></w:r>'
                       '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')


def test_field_whose_result_lies_in_one_paragraph_is_left_alone():
    doc = t.Document.from_bytes(package(toc_switch_field(' TOC \\o "1-1" ') + ONE_PARAGRAPH_FIELD
                                        + styled_paragraph("Heading1", "One", True), styles=TOC_SWITCH_STYLES))
    report = doc.rebuild_toc()
    assert (report.entry_count, report.diagnostic_count) == (1, 1)
    assert toc_lines(doc) == ["TOC1 +tabs One\t2"]
    assert "No table of figures entries found." in toc_part(doc)


def body_level_bookmark(where_end):
    """A bookmark that starts between blocks, before the TOC, and ends in `where_end`."""
    start = '<w:bookmarkStart w:id="90" w:name="_Toc1"/>'
    end = '<w:bookmarkEnd w:id="90"/>'
    field = toc_switch_field(' TOC \\o "1-1" ')
    heading = styled_paragraph("Heading1", "One", True)
    if where_end == "heading":
        heading = heading.replace("</w:r></w:p>", "</w:r>" + end + "</w:p>")
    else:  # inside the old result
        field = field.replace("<w:t>stale</w:t></w:r>", "<w:t>stale</w:t></w:r>" + end)
    return start + field + heading


def test_bookmark_starting_between_blocks_keeps_its_name_and_markers():
    doc = t.Document.from_bytes(package(body_level_bookmark("heading"), styles=TOC_SWITCH_STYLES))
    report = doc.rebuild_toc()
    assert (report.entry_count, report.bookmark_count) == (1, 1)
    xml = toc_part(doc)
    names = re.findall(r'<w:bookmarkStart [^>]*w:name="([^"]+)"', xml)
    assert sorted(names) == ["_Toc1", "_Toc2"]  # its name stays taken: the heading gets the next
    assert xml.count('<w:bookmarkEnd w:id="90"/>') == 1


def test_bookmark_starting_between_blocks_and_ending_in_the_result_fails():
    doc = t.Document.from_bytes(package(body_level_bookmark("result"), styles=TOC_SWITCH_STYLES))
    before = doc.to_bytes()
    with pytest.raises(tavro.TavroError, match="table of contents source has an unmatched bookmark"):
        doc.rebuild_toc()
    assert doc.to_bytes() == before
