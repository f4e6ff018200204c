#!/usr/bin/env python3
"""Writes the seeds of the document fuzzer into fuzz/corpus/document/.

Two hand-made packages reach every related part the open reads (one of them with parts
the readers refuse, which the open must absorb), and, when the shared corpus is there,
small corpus documents cut down to their story parts.
"""

import pathlib
import sys
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "document"
CORPUS = HERE.parent.parent / "shared" / "corpus"
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
MAIN = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"
GLOSSARY = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml"


def rels(entries):
    body = "".join(f'<Relationship Id="{i}" Type="{t}" Target="{g}"/>' for i, t, g in entries)
    return f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


def types(overrides):
    body = "".join(f'<Override PartName="{n}" ContentType="{t}"/>' for n, t in overrides)
    return ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            f'{body}</Types>')


def word(root, content=""):
    return f'<w:{root} xmlns:w="{W}" xmlns:wp="{WP}">{content}</w:{root}>'


def write(name, entries):
    with zipfile.ZipFile(OUT / name, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in entries:
            z.writestr(n, data)


def hand_made():
    main_rels = [("rId1", R + "styles", "styles.xml"), ("rId2", R + "footnotes", "footnotes.xml"),
                 ("rId3", R + "header", "header1.xml"), ("rId4", R + "numbering", "numbering.xml"),
                 ("rId5", R + "comments", "comments.xml"), ("rId6", R + "glossaryDocument", "glossary/document.xml"),
                 ("rId7", R + "theme", "theme/theme1.xml"), ("rId8", R + "settings", "settings.xml")]
    body = ('<w:body><w:p><w:bookmarkStart w:id="0" w:name="a"/><w:r><w:t>x</w:t></w:r>'
            '<w:bookmarkEnd w:id="0"/></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:body>')
    write("parts.docx", [
        ("[Content_Types].xml", types([("/word/document.xml", MAIN), ("/word/glossary/document.xml", GLOSSARY)])),
        ("_rels/.rels", rels([("rId1", R + "officeDocument", "word/document.xml")])),
        ("word/document.xml", word("document", body)),
        ("word/_rels/document.xml.rels", rels(main_rels)),
        ("word/styles.xml", word("styles", '<w:style w:type="paragraph" w:styleId="N"/>')),
        ("word/footnotes.xml", word("footnotes", '<w:footnote w:id="1"><w:p/></w:footnote>')),
        ("word/header1.xml", word("hdr", '<w:p><w:bookmarkStart w:id="1" w:name="b"/>'
                                         '<wp:docPr id="1" name="p"/></w:p>')),
        ("word/numbering.xml", word("numbering", '<w:abstractNum w:abstractNumId="0"/><w:num w:numId="1">'
                                                 '<w:abstractNumId w:val="0"/></w:num>')),
        ("word/comments.xml", word("comments", '<w:comment w:id="0" w:author="a"><w:p/></w:comment>')),
        ("word/glossary/document.xml", word("glossaryDocument", "<w:docParts><w:docPart><w:docPartBody>"
                                                                 "<w:p/></w:docPartBody></w:docPart></w:docParts>")),
        ("word/theme/theme1.xml", "<a:theme xmlns:a='urn:x'><"),
        ("word/settings.xml", word("settings")),
    ])
    write("minimal.docx", [
        ("[Content_Types].xml", types([("/word/document.xml", MAIN)])),
        ("_rels/.rels", rels([("rId1", R + "officeDocument", "word/document.xml")])),
        ("word/document.xml", word("document", "<w:body><w:p/></w:body>")),
    ])


def cut_down():
    for name in ("c__test_test-data_endnotes.docx", "a__docx__trim_last_inline.docx",
                 "c__test_test-data_strict-format.docx"):
        source = CORPUS / name
        if not source.is_file():
            continue
        with zipfile.ZipFile(source) as z:
            kept = [(i.filename, z.read(i)) for i in z.infolist()
                    if not i.filename.startswith(("word/theme/", "word/media/", "docProps/"))
                    and not i.filename.endswith("fontTable.xml")]
        write("cut_" + name, kept)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    hand_made()
    cut_down()
    sys.exit(0)
