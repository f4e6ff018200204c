"""Floating shapes with gradient fills and dashed outlines: the gradients become
shading patterns and the dashes dash arrays in a PDF that qpdf passes, and the page
raster looks like the page pdftoppm draws from that PDF, when those tools are
installed."""

import re
import shutil
import subprocess
import zlib

import pytest

import tavro
from docx_builder import document_xml, package
from test_render import pages_beside_pdftoppm

WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
WPS = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
EMU = 12700

LINEAR = ('<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>'
          '<a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst><a:lin ang="0" scaled="0"/></a:gradFill>')
RADIAL = ('<a:gradFill><a:gsLst><a:gs pos="100000"><a:schemeClr val="accent1"/></a:gs>'
          '<a:gs pos="0"><a:srgbClr val="FFFFFF"/></a:gs></a:gsLst><a:path path="circle">'
          '<a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path></a:gradFill>')


def outline(dash, width_pt=2):
    return f'<a:ln w="{int(width_pt * EMU)}"><a:solidFill><a:srgbClr val="000000"/></a:solidFill>{dash}</a:ln>'


def shape(ident, preset, fill, line, x, y, width, height):
    """A run holding a floating shape without text, lengths in points."""
    return (f'<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" behindDoc="0" '
            f'relativeHeight="1"><wp:simplePos x="0" y="0"/>'
            f'<wp:positionH relativeFrom="margin"><wp:posOffset>{int(x * EMU)}</wp:posOffset></wp:positionH>'
            f'<wp:positionV relativeFrom="paragraph"><wp:posOffset>{int(y * EMU)}</wp:posOffset></wp:positionV>'
            f'<wp:extent cx="{int(width * EMU)}" cy="{int(height * EMU)}"/><wp:wrapNone/>'
            f'<wp:docPr id="{ident}" name="S{ident}"/><a:graphic><a:graphicData uri="{WPS}"><wps:wsp>'
            f'<wps:spPr><a:prstGeom prst="{preset}"/>{fill}{line}</wps:spPr><wps:bodyPr/></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>')


def shapes_document():
    runs = (shape(1, "rect", LINEAR, outline('<a:prstDash val="dash"/>'), 0, 0, 200, 80)
            + shape(2, "rect", RADIAL, outline('<a:custDash><a:ds d="100000" sp="300000"/></a:custDash>'),
                    240, 0, 120, 120)
            + shape(3, "line", "", outline('<a:prstDash val="sysDot"/>', 3), 0, 160, 360, 0))
    body = f'<w:p><w:r><w:t>Shapes below.</w:t></w:r>{runs}</w:p>'
    declarations = f' xmlns:wp="{WP}" xmlns:a="{A}" xmlns:wps="{WPS}"'
    return tavro.Document.from_bytes(package(document=document_xml(body, declarations)))


def content_streams(pdf):
    """The inflated streams of the file, in file order."""
    out = []
    for match in re.finditer(rb"stream\n(.*?)\nendstream", pdf, re.S):
        try:
            out.append(zlib.decompress(match.group(1)))
        except zlib.error:
            pass
    return b"\n".join(out)


def test_gradients_and_dashes_reach_the_pdf(tmp_path):
    pdf = shapes_document().to_pdf()
    path = tmp_path / "shapes.pdf"
    path.write_bytes(pdf)
    if shutil.which("qpdf"):
        run = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    # One axial and one radial shading, painted through patterns.
    assert pdf.count(b"/ShadingType 2") == 1 and pdf.count(b"/ShadingType 3") == 1
    streams = content_streams(pdf)
    assert streams.count(b"/Pattern cs") == 2
    # Dashes in multiples of the line's width: dash 4:3 of 2 pt, custom 1:3 of 2 pt,
    # system dot 1:1 of 3 pt.
    for dash in (b"[8 6] 0 d", b"[2 6] 0 d", b"[3 3] 0 d"):
        assert dash in streams, dash


@pytest.mark.skipif(shutil.which("pdftoppm") is None, reason="needs pdftoppm (poppler-utils)")
def test_shape_paints_look_like_the_pdf_drawn_by_pdftoppm(tmp_path):
    figures = pages_beside_pdftoppm(shapes_document(), tmp_path)
    assert len(figures) == 1
    pixel, blocks, ink = figures[0]
    # Without the gradients both rasters would be nearly white where the shapes are;
    # with them, both carry the shapes' ink and differ by a small part of it.
    assert ink > 5
    assert pixel < 2.0 and blocks < 0.3 * ink
