"""Packages that Word writes or other readers open, each once refused as a whole:
they open, an unedited save keeps every part as read, an edit that the model can make
works and keeps what it could not model, and a package that is no word-processing
document is refused with a message that says so."""

import io
import xml.etree.ElementTree as ET
import zipfile

import pytest

import docx_builder
from docx_builder import MAIN_TYPE, W, package

MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
NUMBERING_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"
GLOSSARY_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml"
THEME_MANAGER_TYPE = "application/vnd.openxmlformats-officedocument.themeManager+xml"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"


def parts_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}


def with_parts(data, replace=None, add=()):
    """The package `data` with parts replaced (name -> text) and parts added."""
    parts = parts_of(data)
    parts.update({k: v.encode() if isinstance(v, str) else v for k, v in (replace or {}).items()})
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, body in list(parts.items()) + list(add):
            archive.writestr(name, body)
    return out.getvalue()


def with_main_related(data, rel_type, target, content_type, xml):
    """`data` with a part related to the main part, typed by an Override."""
    parts = parts_of(data)
    rels = parts["word/_rels/document.xml.rels"].decode().replace(
        "</Relationships>", f'<Relationship Id="rId9" Type="{RELS}{rel_type}" Target="{target}"/></Relationships>')
    types = parts["[Content_Types].xml"].decode().replace(
        "</Types>", f'<Override PartName="/word/{target}" ContentType="{content_type}"/></Types>')
    return with_parts(data, {"word/_rels/document.xml.rels": rels, "[Content_Types].xml": types},
                      [(f"word/{target}", xml)])


def is_regenerated(name):
    return name.lower().endswith(".rels") or name.lower() == "[content_types].xml"


def kept_parts(data):
    return {name: body for name, body in parts_of(data).items() if not is_regenerated(name)}


def main_root(data):
    return ET.fromstring(parts_of(data)["word/document.xml"])


# --- fixtures -------------------------------------------------------------------------

def fallback_bookmark():
    # A text box as Word writes it: the fallback repeats the choice's paragraphs, and with
    # them the bookmark.
    box = '<w:p><w:bookmarkStart w:id="0" w:name="inside"/><w:r><w:t>boxed</w:t></w:r><w:bookmarkEnd w:id="0"/></w:p>'
    alternate = (f'<mc:AlternateContent xmlns:mc="{MC}"><mc:Choice Requires="wps"><w:drawing/>{box}</mc:Choice>'
                 f'<mc:Fallback><w:pict>{box}</w:pict></mc:Fallback></mc:AlternateContent>')
    return package(f'<w:p><w:r>{alternate}</w:r></w:p>'
                   '<w:p><w:bookmarkStart w:id="1" w:name="after"/><w:bookmarkEnd w:id="1"/></w:p>')


NUMBERING = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:numbering xmlns:w="{W}">'
             '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>'
             '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>'
             '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>')


def abstract_numbering_twice():
    body = '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>'
    return with_main_related(package(body), "numbering", "numbering.xml", NUMBERING_TYPE, NUMBERING)


def main_typed_by_default():
    data = package("<w:p><w:r><w:t>x</w:t></w:r></w:p>")
    types = (f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{CONTENT_TYPES}">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             f'<Default Extension="xml" ContentType="{MAIN_TYPE}"/></Types>')
    return with_parts(data, {"[Content_Types].xml": types})


def glossary(xml):
    return lambda: with_main_related(package(), "glossaryDocument", "glossary/document.xml", GLOSSARY_TYPE, xml)


EMPTY_GLOSSARY = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:glossaryDocument xmlns:w="{W}"/>'
GLOSSARY_WITHOUT_PARTS = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                          f'<w:glossaryDocument xmlns:w="{W}"><w:docPart/></w:glossaryDocument>')


def second_body():
    return package(document=f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}">'
                            '<w:body><w:p><w:r><w:t>first</w:t></w:r></w:p></w:body>'
                            '<w:body><w:p><w:r><w:t>second</w:t></w:r></w:p></w:body></w:document>')


TABLE_WIDTHS = {"tblW": "50%", "tblInd": "1in", "tcW": "2.5cm"}


def measurements():
    table = ('<w:tbl><w:tblPr><w:tblW w:w="50%" w:type="pct"/><w:tblInd w:w="1in" w:type="dxa"/>'
             '<w:tblCellMar><w:left w:w="3mm" w:type="dxa"/></w:tblCellMar></w:tblPr>'
             '<w:tblGrid><w:gridCol w:w="1pi"/></w:tblGrid>'
             '<w:tr><w:trPr><w:trHeight w:val="12pt"/></w:trPr><w:tc><w:tcPr><w:tcW w:w="2.5cm" w:type="dxa"/></w:tcPr>'
             '<w:p/></w:tc></w:tr></w:tbl>')
    paragraph = ('<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="1.5in"/></w:tabs>'
                 '<w:spacing w:before="12pt" w:after="0.5cm"/><w:ind w:left="1pc" w:hanging="-3mm"/></w:pPr>'
                 '<w:r><w:rPr><w:spacing w:val="1pt"/></w:rPr><w:t>x</w:t></w:r></w:p>')
    section = ('<w:sectPr><w:pgSz w:w="8.5in" w:h="11in"/><w:pgMar w:top="1in" w:bottom="2.54cm" w:left="72pt"'
               ' w:right="6pc" w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="0.5in"/></w:sectPr>')
    return package(paragraph + table + section)


def theme_manager():
    # A theme package: its officeDocument relationship leads to the theme manager.
    types = (f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{CONTENT_TYPES}">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             f'<Override PartName="/theme/theme/themeManager.xml" ContentType="{THEME_MANAGER_TYPE}"/></Types>')
    rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PACKAGE_RELS}">'
            f'<Relationship Id="rId1" Type="{RELS}officeDocument" Target="theme/theme/themeManager.xml"/>'
            '</Relationships>')
    manager = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<a:themeManager xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"/>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, body in [("[Content_Types].xml", types), ("_rels/.rels", rels),
                           ("theme/theme/themeManager.xml", manager)]:
            archive.writestr(name, body)
    return out.getvalue()


# --- what an edited save must still hold ----------------------------------------------

def both_bookmark_copies_kept(saved):
    starts = [e for e in main_root(saved).iter(f"{{{W}}}bookmarkStart") if e.get(f"{{{W}}}id") == "0"]
    assert len(starts) == 2


def both_definitions_kept(saved):
    assert parts_of(saved)["word/numbering.xml"] == NUMBERING.encode()


def main_still_typed_as_main(saved):
    types = ET.fromstring(parts_of(saved)["[Content_Types].xml"])
    typed = {e.get("PartName"): e.get("ContentType") for e in types if e.get("PartName")}
    defaults = {e.get("Extension"): e.get("ContentType") for e in types if e.get("Extension")}
    assert typed.get("/word/document.xml", defaults.get("xml")) == MAIN_TYPE


def glossary_kept(xml):
    def check(saved):
        assert parts_of(saved)["word/glossary/document.xml"] == xml.encode()
    return check


def second_body_kept(saved):
    bodies = main_root(saved).findall(f"{{{W}}}body")
    assert ["".join(t.text for t in b.iter(f"{{{W}}}t")) for b in bodies] == ["firstadded", "second"]


def measurements_kept(saved):
    root = main_root(saved)
    for name, written in TABLE_WIDTHS.items():
        assert root.find(f".//{{{W}}}{name}").get(f"{{{W}}}w") == written, name
    # The other measurements are written back as read too, plain numbers as plain numbers.
    for path, attribute, written in [
            ("tab", "pos", "1.5in"), ("pPr/w:spacing", "before", "12pt"), ("pPr/w:spacing", "after", "0.5cm"),
            ("ind", "left", "1pc"), ("ind", "hanging", "-3mm"), ("gridCol", "w", "1pi"), ("trHeight", "val", "12pt"),
            ("pgSz", "w", "8.5in"), ("pgSz", "h", "11in"), ("pgMar", "top", "1in"), ("pgMar", "bottom", "2.54cm"),
            ("pgMar", "left", "72pt"), ("pgMar", "right", "6pc"), ("pgMar", "header", "720"), ("cols", "space", "0.5in")]:
        assert root.find(f".//w:{path}", {"w": W}).get(f"{{{W}}}{attribute}") == written, (path, attribute)


CASES = [
    # (id, fixture, check of the saved copy after an edit)
    ("bookmark repeated in mc:Fallback", fallback_bookmark, both_bookmark_copies_kept),
    ("abstract numbering defined twice", abstract_numbering_twice, both_definitions_kept),
    ("main part typed by a Default", main_typed_by_default, main_still_typed_as_main),
    ("empty glossary document", glossary(EMPTY_GLOSSARY), glossary_kept(EMPTY_GLOSSARY)),
    ("glossary root without w:docParts", glossary(GLOSSARY_WITHOUT_PARTS), glossary_kept(GLOSSARY_WITHOUT_PARTS)),
    ("second w:body", second_body, second_body_kept),
    ("measurements with units and percentages", measurements, measurements_kept),
]


@pytest.mark.parametrize("fixture,check", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_opens_saves_as_read_and_edits(fixture, check):
    import tavro
    data = fixture()
    unedited = kept_parts(tavro.Document.from_bytes(data).to_bytes())
    # Every part as read (a save may add the parts a document always has, such as styles).
    assert {name: unedited.get(name) for name in kept_parts(data)} == kept_parts(data)

    doc = tavro.Document.from_bytes(data)
    if fixture is second_body:
        doc.paragraphs[0].runs[0].text = "firstadded"
    else:
        doc.add_paragraph("added")
    saved = doc.to_bytes()
    check(saved)
    reopened = tavro.Document.from_bytes(saved)
    assert reopened.to_bytes() == saved


def test_a_theme_package_is_refused_as_no_word_processing_document():
    import tavro
    with pytest.raises(tavro.TavroError) as raised:
        tavro.Document.from_bytes(theme_manager())
    assert str(raised.value) == f"unsupported Word main-part content type: {THEME_MANAGER_TYPE}"


STRICT_W = "http://purl.oclc.org/ooxml/wordprocessingml/main"
STRICT_OFFICE_DOCUMENT = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"


def strict_package():
    """A package in the strict vocabulary: a strict main part reached by the strict
    relationship type, with two paragraphs of text."""
    document = (f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{STRICT_W}"><w:body>'
                '<w:p><w:r><w:t>Strict first words</w:t></w:r></w:p>'
                '<w:p><w:r><w:t>Strict second words</w:t></w:r></w:p>'
                '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>'
                '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>'
                '</w:body></w:document>')
    data = package(document=document)
    rels = parts_of(data)["_rels/.rels"].decode()
    return with_parts(data, replace={"_rels/.rels": rels.replace(docx_builder.OFFICE_DOCUMENT,
                                                                   STRICT_OFFICE_DOCUMENT)})


def test_a_strict_body_is_shown_and_laid_out_but_kept_as_read(tmp_path):
    import shutil
    import subprocess

    import tavro
    data = strict_package()
    doc = tavro.Document.from_bytes(data)
    assert [p.text for p in doc.paragraphs] == ["Strict first words", "Strict second words"]
    fragments = doc.layout()
    assert [(f.body_index, f.physical_page) for f in fragments] == [(0, 1), (1, 1)]
    assert doc.layout_page(1) is None
    pdf = tmp_path / "strict.pdf"
    pdf.write_bytes(doc.to_pdf())
    if shutil.which("pdftotext"):
        text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True).stdout
        assert "Strict first words" in text and "Strict second words" in text, text
    # The part stays as it was read: a save keeps its bytes, an edit is refused.
    assert parts_of(doc.to_bytes())["word/document.xml"] == parts_of(data)["word/document.xml"]
    with pytest.raises(tavro.TavroError, match="strict vocabulary"):
        doc.add_paragraph("more")
