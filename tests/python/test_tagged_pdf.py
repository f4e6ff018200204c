"""Tagged PDF: the logical structure of a document (headings, paragraphs, lists,
tables, figures with their alternative text) in the file that to_pdf writes, as the
poppler tools read it back; and every corpus document tagged."""

import io
import re
import shutil
import subprocess
import zipfile

import pytest

import tavro
from docx_builder import MAIN_TYPE, OFFICE_DOCUMENT, STYLES, STYLES_TYPE, R, W, document_xml, png, styles_xml

WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"

needs_poppler = pytest.mark.skipif(not shutil.which("pdfinfo"), reason="needs pdfinfo (poppler-utils)")


def para(text, ppr=""):
    return f"<w:p><w:pPr>{ppr}</w:pPr><w:r><w:t>{text}</w:t></w:r></w:p>"


def numbered(text, level, num_id=1):
    return para(text, f'<w:numPr><w:ilvl w:val="{level}"/><w:numId w:val="{num_id}"/></w:numPr>')


def cell(text):
    return f"<w:tc>{para(text)}</w:tc>"


def picture(description):
    return (f'<w:p><w:r><w:drawing><wp:inline xmlns:wp="{WP}"><wp:extent cx="254000" cy="254000"/>'
            f'<wp:docPr id="1" name="Picture 1" descr="{description}"/>'
            f'<a:graphic xmlns:a="{A}"><a:graphicData uri="{PIC}"><pic:pic xmlns:pic="{PIC}">'
            f'<pic:nvPicPr><pic:cNvPr id="1" name="p.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="rIdImage"/></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="254000" cy="254000"/></a:xfrm>'
            f'<a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            f'</wp:inline></w:drawing></w:r></w:p>')


STYLES_PART = styles_xml(
    '<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-GB"/></w:rPr></w:rPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
    '<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>'
    '</w:style>')

BODY = (para("Structure", '<w:pStyle w:val="Heading1"/>')
        + para("An opening paragraph of plain text.")
        + para("Lists", '<w:pStyle w:val="Heading2"/>')
        + numbered("first item", 0) + numbered("nested item", 1) + numbered("second item", 0)
        + "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
        + "<w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("Name") + cell("Value") + "</w:tr>"
        + "<w:tr>" + cell("width") + cell("12") + "</w:tr></w:tbl>"
        + picture("A red square"))


def structured_docx():
    entries = [
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8"?>'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Default Extension="png" ContentType="image/png"/>'
         f'<Override PartName="/word/document.xml" ContentType="{MAIN_TYPE}"/>'
         f'<Override PartName="/word/styles.xml" ContentType="{STYLES_TYPE}"/></Types>'),
        ("_rels/.rels",
         '<?xml version="1.0" encoding="UTF-8"?>'
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" Target="word/document.xml"/></Relationships>'),
        ("word/document.xml", document_xml(BODY)),
        ("word/_rels/document.xml.rels",
         '<?xml version="1.0" encoding="UTF-8"?>'
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         f'<Relationship Id="rId1" Type="{STYLES}" Target="styles.xml"/>'
         f'<Relationship Id="rIdImage" Type="{IMAGE}" Target="media/p.png"/></Relationships>'),
        ("word/styles.xml", STYLES_PART),
        ("word/media/p.png", png()),
    ]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return out.getvalue()


def write_pdf(document, tmp_path, name):
    path = tmp_path / f"{name}.pdf"
    path.write_bytes(document.to_pdf())
    if shutil.which("qpdf"):
        run = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    return path


def pdfinfo(path, *options):
    run = subprocess.run(["pdfinfo", *options, str(path)], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return run.stdout


def roles(struct_text):
    """The structure roles of `pdfinfo -struct` as (depth, role) pairs, in order."""
    out = []
    for line in struct_text.splitlines():
        match = re.match(r"^( *)([A-Za-z][A-Za-z0-9]*)\b", line)
        if match and not line.startswith(("Tagged", "Pages")):
            out.append((len(match.group(1)) // 2, match.group(2)))
    return out


@needs_poppler
def test_structure_of_a_generated_document(tmp_path):
    document = tavro.Document.from_bytes(structured_docx())
    path = write_pdf(document, tmp_path, "structured")
    info = pdfinfo(path)
    assert re.search(r"^Tagged:\s+yes$", info, re.M), info
    found = roles(pdfinfo(path, "-struct"))
    names = [role for _, role in found]
    assert names[0] == "Document", found
    # Document order, each structure once: the headings and paragraphs, the list with
    # its nested list inside the first item, the table with a header row, the figure.
    wanted = ["H1", "P", "H2", "L", "LI", "LBody", "P", "L", "LI", "LBody", "P", "LI", "LBody", "P",
              "Table", "TR", "TH", "P", "TH", "P", "TR", "TD", "P", "TD", "P", "P", "Figure"]
    assert names[1:] == wanted, found
    depth = dict(enumerate(d for d, _ in found))
    nested_list = names.index("L", names.index("L") + 1)
    assert depth[nested_list] > depth[names.index("L")], found


@needs_poppler
def test_figure_alt_text_and_language(tmp_path):
    document = tavro.Document.from_bytes(structured_docx())
    pdf = document.to_pdf()
    path = tmp_path / "figure.pdf"
    path.write_bytes(pdf)
    if shutil.which("qpdf"):
        shown = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(path), str(tmp_path / "q.pdf")],
                               capture_output=True, text=True)
        assert shown.returncode in (0, 3), shown.stderr
        text = (tmp_path / "q.pdf").read_bytes()
        assert b"/Alt (A red square)" in text
        assert b"/Lang (en-GB)" in text
        assert b"/S /Figure" in text


def test_corpus_documents_are_tagged(corpus_document, tmp_path):
    if not shutil.which("pdfinfo"):
        pytest.skip("needs pdfinfo (poppler-utils)")
    try:
        document = tavro.Document.open(str(corpus_document))
    except tavro.TavroError:
        pytest.skip("does not open")
    path = write_pdf(document, tmp_path, corpus_document.stem)
    info = pdfinfo(path)
    assert re.search(r"^Tagged:\s+yes$", info, re.M), info
