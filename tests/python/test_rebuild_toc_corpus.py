"""Document.rebuild_toc() over the corpus documents that hold a table of contents:
each rebuilds, loses nothing else on the way, a second rebuild changes nothing, and
every entry's page number is the page of its heading in our own PDF."""

import io
import re
import shutil
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TOC_INSTRUCTION = re.compile(r'(<w:instrText[^>]*>\s*TOC\b|w:instr="\s*TOC\b)')


def toc_corpus_documents():
    from conftest import corpus_documents
    found = []
    for path in corpus_documents():
        with zipfile.ZipFile(path) as z:
            if "word/document.xml" in z.namelist() and TOC_INSTRUCTION.search(z.read("word/document.xml").decode(
                    "utf-8", "replace")):
                found.append(path)
    return found


@pytest.fixture(params=toc_corpus_documents() or [None], ids=lambda d: d.name if d else "no-corpus")
def toc_document(request, corpus_dir):
    if request.param is None:
        pytest.skip("no corpus document holds a table of contents")
    return request.param


def main_part(data):
    return zipfile.ZipFile(io.BytesIO(data)).read("word/document.xml").decode()


def entries_with_pages(xml):
    """(bookmark, text, page text) of every rebuilt entry paragraph."""
    root = ET.fromstring(xml)
    out = []
    for p in root.iter(f"{{{W}}}p"):
        style = p.find(f"{{{W}}}pPr/{{{W}}}pStyle")
        if style is None or not re.fullmatch(r"TOC\d", style.get(f"{{{W}}}val", "")):
            continue
        field = p.find(f"{{{W}}}fldSimple")
        if field is None:
            continue
        target = re.match(r"\s*PAGEREF (\S+)", field.get(f"{{{W}}}instr", ""))
        first_text = next(p.iter(f"{{{W}}}t"))
        page = "".join(t.text or "" for t in field.iter(f"{{{W}}}t"))
        out.append((target.group(1), first_text.text or "", page))
    return out


def test_corpus_tables_of_contents_rebuild(toc_document):
    doc = tavro.Document.from_bytes(toc_document.read_bytes())
    report = doc.rebuild_toc()
    assert report.entry_count > 0
    rebuilt = doc.to_bytes()
    assert "__TAVRO_TOC_PAGE_" not in main_part(rebuilt)
    # The result reads back, and a second rebuild of it changes nothing.
    again = tavro.Document.from_bytes(rebuilt)
    second = again.rebuild_toc()
    assert second.entry_count == report.entry_count
    assert second.bookmark_count == 0
    assert main_part(again.to_bytes()) == main_part(rebuilt)


@pytest.mark.skipif(not shutil.which("pdftotext"), reason="needs pdftotext")
def test_corpus_entry_pages_are_the_pdf_pages(toc_document, tmp_path):
    data = toc_document.read_bytes()
    if re.search(r"<w:pgNumType[^>]*w:(start|fmt)=", main_part(data)):
        pytest.skip("its sections number their pages on their own, so a page's number is not its place in the PDF")
    doc = tavro.Document.from_bytes(data)
    doc.rebuild_toc()
    entries = entries_with_pages(main_part(doc.to_bytes()))
    path = tmp_path / "out.pdf"
    path.write_bytes(doc.to_pdf())
    pages = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True, check=True).stdout.split("\f")
    squeeze = [re.sub(r"\s+", "", page) for page in pages]
    for bookmark, text, page in entries:
        if not page.isdigit():
            continue  # a page shown in another form has no plain index to compare
        wanted = re.sub(r"\s+", "", text)[:40]
        # The heading is on its page; the TOC, before it, lists the same text.
        where = [k + 1 for k, body in enumerate(squeeze) if wanted and wanted in body]
        assert where, (bookmark, text)
        assert int(page) in where, (bookmark, text, page, where)
