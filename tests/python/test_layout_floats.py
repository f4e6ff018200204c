"""Floating objects on PDF pages: a document with a floating picture, a text box, an
equation and an Arabic paragraph passes qpdf and gives its texts to pdftotext in
reading order, when those tools are installed; text boxes nested to any depth still
lay out."""

import itertools

import pytest

import tavro
from docx_builder import document_xml, package, png
from pdf_checks import checked_pdf_text

WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
WPS = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"
EMU = 12700
DRAWING_IDS = itertools.count(1)  # every drawing of a document has an id of its own


def anchor(graphic, x, y, width, height, wrap="<wp:wrapSquare wrapText=\"bothSides\"/>", rel_v="paragraph"):
    """A run holding a floating drawing, lengths in points."""
    return (f'<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" behindDoc="0" '
            f'relativeHeight="1"><wp:simplePos x="0" y="0"/>'
            f'<wp:positionH relativeFrom="margin"><wp:posOffset>{int(x * EMU)}</wp:posOffset></wp:positionH>'
            f'<wp:positionV relativeFrom="{rel_v}"><wp:posOffset>{int(y * EMU)}</wp:posOffset></wp:positionV>'
            f'<wp:extent cx="{int(width * EMU)}" cy="{int(height * EMU)}"/>{wrap}'
            f'<wp:docPr id="{next(DRAWING_IDS)}" name="F"/>{graphic}</wp:anchor></w:drawing></w:r>')


PICTURE = (f'<a:graphic><a:graphicData uri="{PIC}"><pic:pic><pic:blipFill><a:blip r:embed="rIdImage"/>'
           '</pic:blipFill></pic:pic></a:graphicData></a:graphic>')


def text_box(paragraphs):
    return (f'<a:graphic><a:graphicData uri="{WPS}"><wps:wsp><wps:spPr><a:prstGeom prst="rect"/>'
            '<a:solidFill><a:srgbClr val="FFFF99"/></a:solidFill></wps:spPr><wps:txbx><w:txbxContent>'
            f'{paragraphs}</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>')


def para(text, runs_before="", ppr=""):
    return f'<w:p><w:pPr>{ppr}</w:pPr>{runs_before}<w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


DECLARATIONS = f' xmlns:wp="{WP}" xmlns:a="{A}" xmlns:pic="{PIC}" xmlns:wps="{WPS}" xmlns:m="{M}"'
WRAPPED = ("Wrapped words flow beside the floating picture on the left, line after line, "
           "until the text has gone past its lower edge and takes the full width again. ") * 3
EQUATION = ("<w:p><w:r><w:t xml:space=\"preserve\">Equation </w:t></w:r><m:oMath><m:r><m:t>E</m:t></m:r>"
            "<m:r><m:t>=</m:t></m:r><m:r><m:t>m</m:t></m:r><m:sSup><m:e><m:r><m:t>c</m:t></m:r></m:e>"
            "<m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath></w:p>")
ARABIC = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"


def float_document():
    body = (para("Opening paragraph above the floats.")
            + para(WRAPPED, anchor(PICTURE, 0, 0, 120, 90))
            + para("Closing words after the picture.",
                   anchor(text_box(para("Boxed note")), 300, 0, 140, 40, "<wp:wrapNone/>"))
            + EQUATION
            + para(ARABIC, ppr="<w:bidi/>"))
    return package(document=document_xml(body, DECLARATIONS),
                   parts=[("rIdImage", IMAGE, "media/p.png", "image/png", png(rgb=b"\x00\x00\xff"))])


def test_a_page_of_floats_passes_qpdf_and_reads_in_order(tmp_path):
    document = tavro.Document.from_bytes(float_document())
    text = checked_pdf_text(document.to_pdf(), tmp_path / "floats.pdf")
    if text is not None:
        words = ["Opening", "Wrapped", "Boxed", "Closing", "Equation"]
        places = [text.find(w) for w in words]
        assert -1 not in places, (words, text)
        # The Arabic paragraph: its letters, after the equation.
        arabic = next((i for i, ch in enumerate(text) if "\u0600" <= ch <= "\u06ff"), -1)
        assert arabic > places[4], text
        order = [places[0], places[1], places[3], places[4], arabic]
        assert order == sorted(order), text


@pytest.mark.parametrize("levels", [1, 8, 9, 60])
def test_nested_text_boxes_lay_out_at_any_depth(levels):
    inner = para("deepest")
    for level in range(levels):
        inner = para(f"level {level}", anchor(text_box(inner), 10, 10, 200, 100, "<wp:wrapNone/>", "page"))
    document = tavro.Document.from_bytes(package(document=document_xml(inner, DECLARATIONS)))
    assert document.to_pdf().startswith(b"%PDF")
