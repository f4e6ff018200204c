"""Fonts a document carries: an obfuscated font in the font table is used for the runs
that name it, whichever of the two key orders obfuscated it; a font that does not parse
is simply absent and the document still lays out."""

import pathlib
import shutil
import subprocess

import pytest

import tavro
from docx_builder import R, W, package

ROOT = pathlib.Path(__file__).resolve().parents[2]
FONT = ROOT / "fonts" / "Caladea-Regular.ttf"
KEY = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"
FONT_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font"
FONT_TABLE_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable"
STANDARD = list(range(15, -1, -1))
STORED_GUID = [15, 14, 13, 12, 11, 10, 9, 8, 6, 7, 4, 5, 0, 1, 2, 3]


def obfuscate(data, order):
    key = bytes.fromhex(KEY.strip("{}").replace("-", ""))
    head = bytearray(data[:32])
    for i in range(16):
        head[i] ^= key[order[i]]
        head[16 + i] ^= key[order[i]]
    return bytes(head) + data[32:]


def document_with_font(font_bytes):
    body = ('<w:p><w:r><w:rPr><w:rFonts w:ascii="Docfont" w:hAnsi="Docfont"/></w:rPr>'
            '<w:t>Embedded text</w:t></w:r></w:p>')
    font_table = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:fonts xmlns:w="{W}" xmlns:r="{R}">'
                  f'<w:font w:name="Docfont"><w:embedRegular r:id="rId1" w:fontKey="{KEY}"/></w:font></w:fonts>')
    font_rels = ('<?xml version="1.0" encoding="UTF-8"?>'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 f'<Relationship Id="rId1" Type="{FONT_REL}" Target="fonts/font1.odttf"/></Relationships>')
    return tavro.Document.from_bytes(package(
        body,
        extra=[("word/fontTable.xml", font_table), ("word/_rels/fontTable.xml.rels", font_rels),
               ("word/fonts/font1.odttf", font_bytes)],
        main_relationships=f'<Relationship Id="rId9" Type="{FONT_TABLE_REL}" Target="fontTable.xml"/>'))


def pdf_fonts(document, tmp_path):
    path = tmp_path / "fonts.pdf"
    path.write_bytes(document.to_pdf())
    if shutil.which("qpdf"):
        run = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    return subprocess.run(["pdffonts", str(path)], capture_output=True, text=True).stdout


@pytest.mark.skipif(not shutil.which("pdffonts"), reason="needs pdffonts")
@pytest.mark.parametrize("font_bytes, embedded_used", [
    pytest.param(obfuscate(FONT.read_bytes(), STANDARD), True, id="standard key order"),
    pytest.param(obfuscate(FONT.read_bytes(), STORED_GUID), True, id="stored-GUID key order"),
    pytest.param(obfuscate(b"\x00\x01\x00\x00" + b"\x00\x03" + b"broken font" * 8, STANDARD), False,
                 id="does not parse"),
])
def test_embedded_font_is_used_or_absent(font_bytes, embedded_used, tmp_path):
    fonts = pdf_fonts(document_with_font(font_bytes), tmp_path)
    assert ("Caladea" in fonts) == embedded_used, fonts
