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


def section_properties(number_type):
    return ('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1800" '
            f'w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/>{number_type}</w:sectPr>')


def test_roman_front_matter_and_a_body_numbered_from_100(tmp_path):
    # One field per paragraph, at its end: a number wider than the placeholder it was
    # measured with would overlap the text after it in the extracted text.
    page_break = '<w:r><w:br w:type="page"/></w:r>'
    front_section = section_properties('<w:pgNumType w:fmt="lowerRoman"/>')
    lines = [("Body on ", "PAGEREF body \\h"), ("Front on ", "PAGEREF front \\h"),
             ("Front in digits ", "PAGEREF front \\* Arabic"), ("Contents on ", "PAGE")]
    body = (
        "".join(paragraph(run(text) + field(instruction, "0")) for text, instruction in lines)
        + paragraph(page_break + '<w:bookmarkStart w:id="1" w:name="front"/>' + run("Front")
                    + '<w:bookmarkEnd w:id="1"/>')
        + f'<w:p><w:pPr>{front_section}</w:pPr>' + run("Front page ") + field("PAGE", "0") + "</w:p>"
        + paragraph('<w:bookmarkStart w:id="2" w:name="body"/>' + run("Body") + '<w:bookmarkEnd w:id="2"/>')
        + paragraph(run("Page ") + field("PAGE", "0"))
        + paragraph(run("Upper ") + field("PAGE \\* ROMAN", "0"))
        + paragraph(run("Dashed ") + field("PAGE \\* ArabicDash", "0"))
        + paragraph(run("Picture ") + field('PAGE \\# "0000"', "0"))
        + paragraph(page_break + run("End ") + field("PAGE \\* alphabetic", "0"))
        + paragraph(run("Total ") + field("NUMPAGES", "0"))
        + section_properties('<w:pgNumType w:start="100"/>')
    )
    document = t.Document.from_bytes(package(body))
    assert [document.layout_page(k).displayed_page_number for k in range(4)] == [1, 2, 100, 101]
    assert pdf_pages(document, tmp_path) == [
        "Body on 100 Front on ii Front in digits 2 Contents on i",
        "Front Front page ii",
        "Body Page 100 Upper C Dashed - 100 - Picture 0100",
        "End cw Total 4",
    ]
