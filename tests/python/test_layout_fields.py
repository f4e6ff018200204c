"""Numbering labels, page numbers and cross-references on the pages of a generated
document, read back from the PDF's text."""

import shutil
import subprocess

import pytest

from tavro import _tavro as t

from docx_builder import package

pytestmark = pytest.mark.skipif(not shutil.which("pdftotext"), reason="needs pdftotext")

NUMBERING = (
    '<w:abstractNum w:abstractNumId="0">'
    '<w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/>'
    '<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>'
    '<w:lvl w:ilvl="1"><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%2."/>'
    '<w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl>'
    '</w:abstractNum>'
    '<w:abstractNum w:abstractNumId="1">'
    '<w:lvl w:ilvl="0"><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%1)"/><w:suff w:val="space"/></w:lvl>'
    '</w:abstractNum>'
    '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
    '<w:num w:numId="2"><w:abstractNumId w:val="1"/>'
    '<w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:num>'
)


def run(text):
    return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'


def field(instruction, stored):
    return (f'<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
            f'<w:r><w:instrText xml:space="preserve">{instruction}</w:instrText></w:r>'
            f'<w:r><w:fldChar w:fldCharType="separate"/></w:r>{run(stored)}'
            f'<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def item(num_id, level, content):
    return (f'<w:p><w:pPr><w:numPr><w:ilvl w:val="{level}"/><w:numId w:val="{num_id}"/></w:numPr></w:pPr>'
            f'{content}</w:p>')


def paragraph(content):
    return f"<w:p>{content}</w:p>"


def pdf_pages(document, tmp_path):
    path = tmp_path / "out.pdf"
    path.write_bytes(document.to_pdf())
    text = subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True, text=True).stdout
    return [" ".join(page.split()) for page in text.split("\f") if page.strip()]


def test_labels_page_numbers_and_references_reach_the_pages(tmp_path):
    body = (
        paragraph(run("Page ") + field("PAGE", "x") + run(" of ") + field("NUMPAGES", "x"))
        + paragraph(run("Details on page ") + field("PAGEREF details \\h", "9") + run(", item ")
                    + field("REF details \\w", "?") + run(" ") + field("REF details \\p", "?"))
        + item(1, 0, run("Intro")) + item(1, 1, run("Scope")) + item(1, 0, run("Usage"))
        + item(2, 0, run("Roman"))
        + paragraph('<w:r><w:br w:type="page"/></w:r>')
        + item(1, 1, '<w:bookmarkStart w:id="1" w:name="details"/>' + run("Details") + '<w:bookmarkEnd w:id="1"/>')
        + paragraph(run("Figure ") + field("SEQ Figure \\* ARABIC", "4"))
    )
    document = t.Document.from_bytes(package(body, numbering=NUMBERING))
    first, second = pdf_pages(document, tmp_path)
    assert first == "Page 1 of 2 Details on page 2, item 2.1 below 1. Intro 1.1. Scope 2. Usage III) Roman"
    assert second == "2.1. Details Figure 4"
