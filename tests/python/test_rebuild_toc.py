"""Document.rebuild_toc(): the table-of-contents fields rebuilt with their entries and
page numbers, the report of what was written, the revision rule and failures that
leave the document as it was."""

import re

import pytest

import tavro
from tavro import _tavro as t

from docx_builder import package

HEADING_STYLES = "".join(
    f'<w:style w:type="paragraph" w:styleId="Heading{n}"><w:name w:val="heading {n}"/>'
    f'<w:pPr><w:outlineLvl w:val="{n - 1}"/></w:pPr></w:style>' for n in (1, 2, 3))

TOC_FIELD = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">'
             ' TOC \\o "1-3" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>'
             '<w:r><w:t>stale</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')


def heading(level, text, new_page=False):
    brk = "<w:pageBreakBefore/>" if new_page else ""
    return f'<w:p><w:pPr><w:pStyle w:val="Heading{level}"/>{brk}</w:pPr><w:r><w:t>{text}</w:t></w:r></w:p>'


# (level, text, starts a new page): three levels over pages 2 to 7, the TOC on page 1.
OUTLINE = [(1, "Intro", True), (2, "Scope", False), (3, "Terms", False), (1, "Design", True),
           (2, "Parts", True), (3, "Joints", True), (1, "Tests", True), (3, "Cases", True)]
PAGES = {"Intro": 2, "Scope": 2, "Terms": 2, "Design": 3, "Parts": 4, "Joints": 5, "Tests": 6, "Cases": 7}


def outline_document(outline=OUTLINE):
    body = TOC_FIELD + "".join(heading(*h) for h in outline)
    return t.Document.from_bytes(package(body, styles=HEADING_STYLES))


def main_part(doc):
    import io
    import zipfile
    return zipfile.ZipFile(io.BytesIO(doc.to_bytes())).read("word/document.xml").decode()


def entries(xml):
    """(anchor, text, page) of each entry paragraph, in order."""
    return re.findall(r'<w:hyperlink w:anchor="([^"]+)"><w:r><w:t>([^<]*)</w:t></w:r></w:hyperlink>.*?'
                      r'PAGEREF \1 \\h " w:dirty="0"><w:r><w:t>([^<]*)</w:t>', xml)


def bookmark_names(xml):
    return re.findall(r'<w:bookmarkStart [^>]*w:name="([^"]+)"', xml)


def test_headings_at_three_levels_over_several_pages():
    doc = outline_document()
    report = doc.rebuild_toc()
    assert (report.entry_count, report.bookmark_count, report.diagnostic_count) == (8, 8, 0)
    got = entries(main_part(doc))
    assert [(text, int(page)) for _, text, page in got] == [(text, PAGES[text]) for _, text, _ in OUTLINE]
    assert "stale" not in main_part(doc)


def test_page_numbers_match_the_pdf_pages():
    doc = outline_document()
    doc.rebuild_toc()
    # to_pdf lays out in the same mode the rebuild read its pages from.
    assert len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", doc.to_pdf())) == max(PAGES.values())


def test_successful_rebuild_raises_the_revision():
    doc = outline_document()
    earlier = doc.paragraphs[0]
    doc.rebuild_toc()
    with pytest.raises(tavro.StaleElementError):
        earlier.text


def test_rebuild_that_changes_nothing_keeps_handles():
    doc = outline_document()
    doc.rebuild_toc()
    before = doc.to_bytes()
    handle = doc.paragraphs[0]
    report = doc.rebuild_toc()
    assert (report.entry_count, report.bookmark_count) == (8, 0)  # its own bookmarks reused
    assert doc.to_bytes() == before
    handle.text  # still current


@pytest.mark.parametrize("body, counts", [
    (heading(1, "Alone"), (0, 0, 0)),
    ('<w:p><w:fldSimple w:instr=" TOC \\o "><w:r><w:t>old</w:t></w:r></w:fldSimple></w:p>', (0, 0, 1)),
], ids=["no field", "simple field"])
def test_nothing_to_rebuild(body, counts):
    doc = t.Document.from_bytes(package(body, styles=HEADING_STYLES))
    before = doc.to_bytes()
    handle = doc.paragraphs[0]
    report = doc.rebuild_toc()
    assert (report.entry_count, report.bookmark_count, report.diagnostic_count) == counts
    assert doc.to_bytes() == before
    handle.text


def test_blank_document_reports_nothing(blank_document):
    report = blank_document.rebuild_toc()
    assert isinstance(report, t.TocRebuildReport)
    assert (report.entry_count, report.bookmark_count, report.diagnostic_count) == (0, 0, 0)


def test_failed_rebuild_leaves_bytes_and_handles():
    twice = ('<w:p><w:bookmarkStart w:id="7" w:name="x"/><w:bookmarkEnd w:id="7"/></w:p>'
             '<w:p><w:bookmarkStart w:id="8" w:name="x"/><w:bookmarkEnd w:id="8"/></w:p>')
    doc = t.Document.from_bytes(package(TOC_FIELD + heading(1, "Intro") + twice, styles=HEADING_STYLES))
    before = doc.to_bytes()
    handle = doc.paragraphs[0]
    with pytest.raises(tavro.TavroError, match="duplicate bookmarks"):
        doc.rebuild_toc()
    assert doc.to_bytes() == before
    handle.text


@pytest.mark.parametrize("demoted", [0, 1, 4], ids=["first", "second", "middle"])
def test_demoted_heading_rebuilt_twice_has_no_duplicate_bookmark(demoted):
    doc = outline_document()
    doc.rebuild_toc()
    # Demote one heading to body text in the saved package and rebuild twice.
    xml = main_part(doc)
    text = OUTLINE[demoted][1]
    style = f'<w:pStyle w:val="Heading{OUTLINE[demoted][0]}"/>'
    at = xml.index(f"<w:t>{text}</w:t></w:r><w:bookmarkEnd")
    start = xml.rindex(style, 0, at)
    xml = xml[:start] + xml[start + len(style):]
    import io
    import zipfile
    src = zipfile.ZipFile(io.BytesIO(doc.to_bytes()))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for info in src.infolist():
            z.writestr(info, xml if info.filename == "word/document.xml" else src.read(info))
    edited = t.Document.from_bytes(out.getvalue())
    for _ in range(2):
        report = edited.rebuild_toc()
        assert report.entry_count == len(OUTLINE) - 1
        names = bookmark_names(main_part(edited))
        assert len(names) == len(set(names))
        got = entries(main_part(edited))
        assert [text for _, text, _ in got] == [h[1] for i, h in enumerate(OUTLINE) if i != demoted]
        assert all(anchor in names for anchor, _, _ in got)
