"""Equations on pages: a document with inline and display math lays out, and its PDF
passes qpdf and gives the equations' text to pdftotext, when those tools are installed."""

import shutil
import subprocess

import pytest

import tavro
from docx_builder import document_xml, package
from pdf_checks import checked_pdf_text

M = "http://schemas.openxmlformats.org/officeDocument/2006/math"


def math_document(paragraphs):
    return document_xml(paragraphs, f' xmlns:m="{M}"')


def mr(text):
    return f"<m:r><m:t>{text}</m:t></m:r>"


INLINE = ("<w:p><w:r><w:t xml:space=\"preserve\">Energy is </w:t></w:r>"
          f"<m:oMath>{mr('E')}{mr('=')}{mr('m')}<m:sSup><m:e>{mr('c')}</m:e><m:sup>{mr('2')}</m:sup></m:sSup></m:oMath>"
          "<w:r><w:t xml:space=\"preserve\"> exactly.</w:t></w:r></w:p>")
DISPLAY = ("<w:p><m:oMathPara><m:oMath>"
           f"<m:f><m:num>{mr('a')}</m:num><m:den>{mr('b')}</m:den></m:f>"
           f"<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>{mr('z')}</m:e></m:rad>"
           f"<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/></m:naryPr><m:sub>{mr('k')}</m:sub><m:sup>{mr('n')}</m:sup>"
           f"<m:e>{mr('q')}</m:e></m:nary>"
           f"<m:d><m:e>{mr('u')}</m:e><m:e>{mr('v')}</m:e></m:d>"
           "</m:oMath></m:oMathPara></w:p>")


@pytest.mark.parametrize("body, wanted", [
    (INLINE, ["Energy is", "exactly.", "E", "m", "c", "2"]),
    (DISPLAY, ["a", "b", "z", "\u2211", "q", "u", "v"]),
])
def test_equations_reach_the_pdf(body, wanted, tmp_path):
    document = tavro.Document.from_bytes(package(document=math_document(body)))
    text = checked_pdf_text(document.to_pdf(), tmp_path / "math.pdf")
    if text is not None:
        for piece in wanted:
            assert piece in text, (piece, text)


def nested_fractions(levels):
    inner = mr("x")
    for _ in range(levels):
        inner = f"<m:f><m:num>{inner}</m:num><m:den>{mr('y')}</m:den></m:f>"
    return f"<w:p><m:oMath>{inner}</m:oMath><w:r><w:t>after</w:t></w:r></w:p>"


@pytest.mark.parametrize("levels, drawn", [
    (25, True),    # deep, and still within a page
    (400, False),  # deeper: kept as retained XML, not drawn, and the text goes on
])
def test_deeply_nested_equations(levels, drawn, tmp_path):
    document = tavro.Document.from_bytes(package(document=math_document(nested_fractions(levels))))
    path = tmp_path / "deep.pdf"
    path.write_bytes(document.to_pdf())
    if shutil.which("qpdf"):
        assert subprocess.run(["qpdf", "--check", str(path)], capture_output=True).returncode == 0
    if shutil.which("pdftotext"):
        text = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True).stdout
        assert "after" in text
        assert ("x" in text) == drawn, text
