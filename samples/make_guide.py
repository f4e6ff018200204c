"""Writes samples/guide.docx, the document that the guide in README.md works on: a short
report in two sections, with a header and a footer that the second section inherits,
two hyperlinks, a table and a content control. tavro cannot add headers, footers or
hyperlinks yet, so the package is written with the standard library. Run it again
after changing it:

    .venv/bin/python samples/make_guide.py
"""

import pathlib
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
WORD_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml"
DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def run(text, properties=""):
    space = ' xml:space="preserve"' if text != text.strip() else ""
    rpr = f"<w:rPr>{properties}</w:rPr>" if properties else ""
    return f"<w:r>{rpr}<w:t{space}>{text}</w:t></w:r>"


def paragraph(content, properties=""):
    ppr = f"<w:pPr>{properties}</w:pPr>" if properties else ""
    return f"<w:p>{ppr}{content}</w:p>"


def cell(text):
    return f'<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr>{paragraph(run(text))}</w:tc>'


# A4 with margins of one inch.
PAGE = ('<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440"'
        ' w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>')

# Body items: 0 to 2 paragraphs, 3 a table, 4 the paragraph that ends the first
# section, 5 a content control holding two paragraphs.
BODY = "".join([
    paragraph(run("Quarterly report"), '<w:pStyle w:val="Heading1"/>'),
    paragraph(run("Sales rose in every region. ") + run("Details follow.", "<w:b/>")),
    paragraph(run("Sources: ")
              + '<w:hyperlink r:id="rIdLink"><w:r><w:t>example.com</w:t></w:r></w:hyperlink>'
              + run(" and the ")
              + '<w:hyperlink w:anchor="Summary"><w:r><w:t>summary</w:t></w:r></w:hyperlink>'
              + run(".")),
    '<w:tbl><w:tblPr><w:tblW w:w="6000" w:type="dxa"/></w:tblPr>'
    '<w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>'
    f'<w:tr>{cell("Region")}{cell("Sales")}</w:tr><w:tr>{cell("North")}{cell("120")}</w:tr></w:tbl>',
    paragraph(run("End of part one."),
              '<w:sectPr><w:headerReference w:type="default" r:id="rIdHeader"/>'
              f'<w:footerReference w:type="default" r:id="rIdFooter"/>{PAGE}</w:sectPr>'),
    '<w:sdt><w:sdtPr><w:alias w:val="Summary"/></w:sdtPr><w:sdtContent>'
    + paragraph('<w:bookmarkStart w:id="0" w:name="Summary"/>' + run("Summary") + '<w:bookmarkEnd w:id="0"/>')
    + paragraph(run("All targets were met."))
    + '</w:sdtContent></w:sdt>',
    f"<w:sectPr>{PAGE}</w:sectPr>",
])

PAGE_FIELD = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
              '<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>'
              '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r>'
              '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def relationship(rel_id, rel_type, target, external=False):
    mode = ' TargetMode="External"' if external else ""
    return f'<Relationship Id="{rel_id}" Type="{rel_type}" Target="{target}"{mode}/>'


def override(part, content_type):
    return f'<Override PartName="{part}" ContentType="{content_type}"/>'


PARTS = {
    "[Content_Types].xml": DECLARATION + f'<Types xmlns="{CONTENT_TYPES}">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    + override("/word/document.xml", f"{WORD_TYPE}.document.main+xml")
    + override("/word/styles.xml", f"{WORD_TYPE}.styles+xml")
    + override("/word/header1.xml", f"{WORD_TYPE}.header+xml")
    + override("/word/footer1.xml", f"{WORD_TYPE}.footer+xml")
    + "</Types>",
    "_rels/.rels": DECLARATION + f'<Relationships xmlns="{PACKAGE_RELS}">'
    + relationship("rId1", f"{R}/officeDocument", "word/document.xml") + "</Relationships>",
    "word/document.xml": DECLARATION
    + f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>{BODY}</w:body></w:document>',
    "word/_rels/document.xml.rels": DECLARATION + f'<Relationships xmlns="{PACKAGE_RELS}">'
    + relationship("rIdStyles", f"{R}/styles", "styles.xml")
    + relationship("rIdHeader", f"{R}/header", "header1.xml")
    + relationship("rIdFooter", f"{R}/footer", "footer1.xml")
    + relationship("rIdLink", f"{R}/hyperlink", "https://example.com/", external=True)
    + "</Relationships>",
    "word/styles.xml": DECLARATION + f'<w:styles xmlns:w="{W}">'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:uiPriority w:val="9"/><w:qFormat/><w:pPr><w:keepNext/></w:pPr>'
    '<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:uiPriority w:val="39"/></w:style>'
    "</w:styles>",
    "word/header1.xml": DECLARATION + f'<w:hdr xmlns:w="{W}" xmlns:r="{R}">{paragraph(run("Example Ltd"))}</w:hdr>',
    "word/footer1.xml": DECLARATION + f'<w:ftr xmlns:w="{W}" xmlns:r="{R}">{paragraph(run("Page ") + PAGE_FIELD)}</w:ftr>',
}


def main():
    target = pathlib.Path(__file__).with_name("guide.docx")
    with zipfile.ZipFile(target, "w") as archive:
        for name, text in PARTS.items():
            # Stored, not compressed, and with a fixed time, so that the script writes the
            # same bytes with any zlib and on any day.
            archive.writestr(zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0)), text)


if __name__ == "__main__":
    main()
