"""A part rewritten after an edit keeps what it had: nothing the source lacked is added,
no value is respelt, and nothing read is lost or moved out of schema order."""

import io
import xml.etree.ElementTree as ET
import zipfile

import tavro
from docx_builder import package, W

M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"
w = "{%s}" % W

BODY = (
    '<w:p><w:r><w:rPr><w:u w:color="FF0000"/></w:rPr><w:t>a</w:t></w:r>'
    f'<m:oMath xmlns:m="{M}"><m:r><m:t></m:t></m:r></m:oMath></w:p>'
    '<w:tbl><w:tblPr><w:tblBorders><w:left w:val="single"/><w:top w:val="double"></w:top></w:tblBorders>'
    '</w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid>'
    '<w:tr><w:tc><w:tcPr><w:shd w:fill="FF0000"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>'
    '<w:sectPr><w:headerReference w:type="odd" r:id="rId9"/>'
    '<w:cols w:num="2" w:space="432" w:equalWidth="1"><w:col w:w="4000"/><w:col w:w="4000"/></w:cols></w:sectPr>')


def test_an_edited_body_is_written_back_as_it_was_read():
    doc = tavro.Document.from_bytes(package(BODY))
    doc.paragraphs[0].add_run("\tb\n")
    with zipfile.ZipFile(io.BytesIO(doc.to_bytes())) as archive:
        root = ET.fromstring(archive.read("word/document.xml"))
    body = root.find(w + "body")
    paragraph = body.find(w + "p")
    underline = paragraph.find(f"{w}r/{w}rPr/{w}u")
    assert underline.attrib == {w + "color": "FF0000"}
    # The new run keeps its edge white space; the empty math text stays empty.
    added = paragraph.findall(f"{w}r/{w}t")[-1]
    assert (added.text, added.get(XML_SPACE)) == ("\tb\n", "preserve")
    assert paragraph.find(f"{{{M}}}oMath/{{{M}}}r/{{{M}}}t").text is None
    table = body.find(w + "tbl")
    assert [e.tag for e in table.find(f"{w}tblPr/{w}tblBorders")] == [w + "top", w + "left"]
    assert table.find(f"{w}tblGrid/{w}gridCol").attrib == {}
    assert table.find(f"{w}tr/{w}tc/{w}tcPr/{w}shd").attrib == {w + "fill": "FF0000"}
    section = body.find(w + "sectPr")
    assert section.find(w + "headerReference").get(w + "type") == "odd"
    assert section.find(w + "cols").get(w + "space") == "432"
