"""Headers, footers and footnotes through the binding: a header table (a logo cell
beside a title cell) on every page, a footer with a PAGE field and a content control,
footnotes on several pages; the body moved below a header taller than the top margin; and the header's
bytes kept exactly by an unedited save."""

import io
import shutil
import subprocess
import zipfile

import pytest

from tavro import _tavro as t

from docx_builder import W, R, package

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CONTENT = "application/vnd.openxmlformats-officedocument.wordprocessingml."


def exact(text_runs, ppr=""):
    return (f'<w:p><w:pPr>{ppr}<w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="exact"/></w:pPr>'
            f"{text_runs}</w:p>")


def run(text):
    return f"<w:r><w:t>{text}</w:t></w:r>"


def story(root, blocks):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<w:{root} xmlns:w="{W}" xmlns:r="{R}">{blocks}</w:{root}>').encode()


HEADER_TABLE = (
    '<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr>'
    '<w:tblGrid><w:gridCol w:w="2880"/><w:gridCol w:w="5760"/></w:tblGrid><w:tr>'
    f"<w:tc>{exact(run('LOGOCELL'))}</w:tc><w:tc>{exact(run('TITLECELL'))}</w:tc></w:tr></w:tbl>")
FOOTER = exact(run("Page ") + '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
               '<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>'
               '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("1") +
               '<w:r><w:fldChar w:fldCharType="end"/></w:r>') + (
    '<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Page Numbers (Bottom of Page)"/></w:docPartObj>'
    f'</w:sdtPr><w:sdtContent>{exact(run("CONTROLLED"))}</w:sdtContent></w:sdt>')


def header_document(header_blocks, pages=3):
    """Pages of body text, each with a footnote referenced from its first line."""
    body = ""
    for k in range(1, pages + 1):
        body += exact(run(f"Body text of page {k}") + f'<w:r><w:footnoteReference w:id="{k}"/></w:r>',
                      "<w:pageBreakBefore/>" if k > 1 else "")
    body += ('<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>'
             '<w:footerReference w:type="default" r:id="rIdF"/>'
             '<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>')
    notes = '<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>'
    notes += "".join(f'<w:footnote w:id="{k}">{exact(run(f"FOOTNOTE{k}"))}</w:footnote>' for k in range(1, pages + 1))
    return package(body, parts=[
        ("rIdH", REL + "header", "header1.xml", CONTENT + "header+xml", story("hdr", header_blocks)),
        ("rIdF", REL + "footer", "footer1.xml", CONTENT + "footer+xml", story("ftr", FOOTER)),
        ("rIdN", REL + "footnotes", "footnotes.xml", CONTENT + "footnotes+xml",
         f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:footnotes xmlns:w="{W}" '
         f'xmlns:r="{R}">{notes}</w:footnotes>'.encode()),
    ])


def page_texts(doc, tmp_path, count):
    path = tmp_path / "out.pdf"
    path.write_bytes(doc.to_pdf())
    return [subprocess.run(["pdftotext", "-f", str(k), "-l", str(k), "-raw", str(path), "-"],
                           capture_output=True, text=True, check=True).stdout for k in range(1, count + 1)]


@pytest.mark.skipif(not shutil.which("pdftotext"), reason="needs pdftotext")
def test_header_table_footer_and_footnotes_on_every_page(tmp_path):
    doc = t.Document.from_bytes(header_document(exact(run("ABOVE")) + HEADER_TABLE))
    assert [f.physical_page for f in doc.layout()] == [1, 2, 3]
    texts = page_texts(doc, tmp_path, 3)
    for k, text in enumerate(texts, start=1):
        assert "ABOVE" in text and "LOGOCELL" in text and "TITLECELL" in text, text
        assert "Page" in text and "CONTROLLED" in text, text
        assert f"Body text of page {k}" in text, text
        assert f"FOOTNOTE{k}" in text, text
        assert all(f"FOOTNOTE{j}" not in text for j in range(1, 4) if j != k), text


@pytest.mark.skipif(not shutil.which("pdftotext"), reason="needs pdftotext")
def test_a_header_watermark_is_drawn_on_every_page(tmp_path):
    pict = ('<w:p><w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" '
            'style="position:absolute;width:400pt;height:100pt;rotation:315" fillcolor="silver">'
            '<v:textpath string="WATERMARKTEXT"/></v:shape></w:pict></w:r></w:p>')
    doc = t.Document.from_bytes(header_document(pict + exact(run("ABOVE"))))
    for text in page_texts(doc, tmp_path, 3):
        assert "WATERMARKTEXT" in text.replace("\n", ""), text


def test_a_tall_header_moves_the_body_down():
    # Eight 12 pt header lines from the header distance (36 pt) end at 132 pt, below
    # the 72 pt top margin.
    tall = "".join(exact(run(f"H{i}")) for i in range(8))
    doc = t.Document.from_bytes(header_document(tall, pages=1))
    first = doc.layout()[0]
    assert first.bounds.y == pytest.approx(36 + 8 * 12, abs=0.5)
    low = t.Document.from_bytes(header_document(exact(run("H")), pages=1))
    assert low.layout()[0].bounds.y == pytest.approx(72, abs=0.5)


def test_an_unedited_save_keeps_the_header_and_footer_bytes():
    data = header_document(exact(run("ABOVE")) + HEADER_TABLE)
    saved = t.Document.from_bytes(data).to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as before, zipfile.ZipFile(io.BytesIO(saved)) as after:
        for name in ("word/header1.xml", "word/footer1.xml"):
            assert after.read(name) == before.read(name)


def test_corpus_headers_and_footers_survive_an_unedited_save(corpus_document):
    """Every header and footer part of a real document, tables included, comes back
    byte for byte from a save that edits nothing, and the document lays out."""
    data = corpus_document.read_bytes()
    try:
        doc = t.Document.from_bytes(data)
    except Exception:  # documents the reader refuses are another test's concern
        pytest.skip("does not open")
    doc.layout()
    saved = doc.to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as before, zipfile.ZipFile(io.BytesIO(saved)) as after:
        stories = [n for n in before.namelist() if n.startswith("word/") and
                   n.rsplit("/", 1)[-1].startswith(("header", "footer")) and n.endswith(".xml")]
        for name in stories:
            assert after.read(name) == before.read(name), name
