#!/usr/bin/env python3
"""Long .docx documents of headings, paragraphs and lists, for the layout benchmarks.

    python3 bench/long_documents.py OUT_DIR [--pages N] [--kinds NAME,...]

Writes one document per kind (see KINDS; those of EXTRA_KINDS when named) into OUT_DIR,
each of about --pages pages.
The layout scripts import `build_long_document` instead.

The package is written here, by a small writer of its own, rather than by tavro or
another library: the fidelity script sets tavro's pagination against an outside
converter, and the input should owe nothing to either. Everything that decides the
geometry is stated in the file (fonts, sizes, spacing, indents, widow control, the
compatibility mode), so that neither reader falls back on a default of its own. The
text is drawn from a fixed vocabulary by a seeded generator: the same arguments give
the same bytes, and every paragraph differs from every other in its words, so that the
text at the top of a page tells which paragraph it belongs to.

Headings have space after them but none before: LibreOffice, the outside anchor of
the fidelity script, sets a paragraph's space after and the next one's space before
against each other and keeps the larger, where the word processor adds the two; with
only one of them between any two paragraphs, the comparison does not measure that.
List paragraphs carry their indents in the paragraph style as well as in the numbering
level (a level other than the first directly too).
"""

import argparse
import dataclasses
import io
import pathlib
import random
import zipfile
from xml.sax.saxutils import escape

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
TWIPS_PER_INCH = 1440

WORDS = """
lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et
dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris nisi aliquip ex ea
commodo consequat duis aute irure in reprehenderit voluptate velit esse cillum fugiat nulla pariatur
excepteur sint occaecat cupidatat non proident sunt culpa qui officia deserunt mollit anim id est
laborum river stone window garden lantern harbour meadow quarter ledger compass orchard silver
threshold measure balance journey kettle cinder mirror parcel tower valley winter summer border
signal anchor copper marble thistle beacon hollow canvas cradle market pillar saddle timber vessel
harvest furnace pepper quiet gentle rapid narrow distant ancient modern simple careful steady bright
account between through however although because whenever therefore otherwise meanwhile
""".split()


@dataclasses.dataclass(frozen=True)
class Kind:
    """One kind of long document: its face, page and paragraph settings."""
    family: str
    page: tuple          # width, height in twips
    margins: tuple       # top, right, bottom, left in twips
    size: int            # body text in half-points
    line: int            # w:spacing/@w:line
    line_rule: str       # "auto" (240ths of a line) or "exact" (twips)
    after: int           # space after a body paragraph in twips
    justify: bool
    heading_page_break: bool   # a page break before every top-level heading
    explicit_breaks: bool      # now and then a w:br w:type="page" inside a paragraph
    tables: bool = False       # now and then a bordered table with a repeated header row


LETTER = (12240, 15840)
A4 = (11906, 16838)
INCH = (1440, 1440, 1440, 1440)

KINDS = {
    # The word processor's own defaults since its 2007 release, in the metric twin of
    # their face.
    "carlito": Kind("Carlito", LETTER, INCH, 22, 259, "auto", 160, False, False, False),
    "caladea": Kind("Caladea", LETTER, INCH, 24, 240, "auto", 120, True, False, False),
    # Exact line pitch: the count depends on breaking and keeps alone.
    "carlito-exact": Kind("Carlito", A4, (1134, 1134, 1134, 1134), 21, 280, "exact", 120, True, True, False),
    "caladea-breaks": Kind("Caladea", A4, (1418, 1418, 1418, 1701), 23, 276, "auto", 140, False, False, True),
}

# Kinds asked for by name only (not in the default sets of the scripts that take KINDS).
EXTRA_KINDS = {
    # Tables among the paragraphs: a header row that repeats, rows of one to several
    # lines that may divide between pages, now and then a row kept whole.
    "carlito-tables": Kind("Carlito", LETTER, INCH, 22, 259, "auto", 160, False, False, False, True),
}
ALL_KINDS = {**KINDS, **EXTRA_KINDS}

# Words per page of body text at 11 pt on a Letter page, for the size estimate only.
WORDS_PER_PAGE_11PT = 455


def _words(rng, count):
    return [rng.choice(WORDS) for _ in range(count)]


def _sentence_text(rng, count):
    words = _words(rng, count)
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def _run(text, bold=False, italic=False):
    props = ("<w:b/>" if bold else "") + ("<w:i/>" if italic else "")
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def _body_runs(rng, words, page_break):
    """The runs of a body paragraph of about `words` words, with a bold or italic
    phrase now and then and, if asked, a page break in the middle."""
    text = []
    remaining = words
    while remaining > 0:
        n = min(remaining, rng.randint(6, 18))
        text.append(_sentence_text(rng, n))
        remaining -= n
    runs = []
    for i, sentence in enumerate(text):
        sep = " " if i + 1 < len(text) else ""
        roll = rng.random()
        if roll < 0.12:
            head, _, tail = sentence.partition(" ")
            runs.append(_run(head + " ", bold=True))
            runs.append(_run(tail + sep))
        elif roll < 0.2:
            runs.append(_run(sentence + sep, italic=True))
        else:
            runs.append(_run(sentence + sep))
        if page_break and i == len(text) // 2:
            runs.append('<w:r><w:br w:type="page"/></w:r>')
    return "".join(runs)


def _paragraph(style, runs, num=None, level=0):
    ppr = f'<w:pStyle w:val="{style}"/>' if style else ""
    if num is not None:
        ppr += f'<w:numPr><w:ilvl w:val="{level}"/><w:numId w:val="{num}"/></w:numPr>'
        if level:
            # The level's own indent, given directly as well: the style holds level 0's.
            ppr += f'<w:ind w:left="{_level_indent(level)}" w:hanging="360"/>'
    return f"<w:p><w:pPr>{ppr}</w:pPr>{runs}</w:p>"


def _table(rng):
    """A table of two to four columns over the text width, single borders, a header
    row marked to repeat and four to twenty body rows of a few words to a paragraph a
    cell; about one row in five is kept whole (cantSplit). Returns (XML, words)."""
    columns = rng.randint(2, 4)
    width = 9360 // columns
    border = '<w:{0} w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
    borders = "".join(border.format(edge) for edge in ("top", "left", "bottom", "right", "insideH", "insideV"))
    grid = "".join(f'<w:gridCol w:w="{width}"/>' for _ in range(columns))
    words = 0

    def cell(text, bold=False):
        return (f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>'
                f'<w:p><w:pPr><w:spacing w:after="0"/></w:pPr>{_run(text, bold=bold)}</w:p></w:tc>')

    header = "".join(cell(" ".join(_words(rng, 2)).title(), bold=True) for _ in range(columns))
    rows = [f"<w:tr><w:trPr><w:tblHeader/></w:trPr>{header}</w:tr>"]
    for _ in range(rng.randint(4, 20)):
        cells = []
        for _ in range(columns):
            n = rng.choice((rng.randint(1, 4), rng.randint(5, 20), rng.randint(20, 60)))
            cells.append(cell(_sentence_text(rng, n)))
            words += n
        trpr = "<w:trPr><w:cantSplit/></w:trPr>" if rng.random() < 0.2 else ""
        rows.append(f"<w:tr>{trpr}{''.join(cells)}</w:tr>")
    xml = (f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>{borders}</w:tblBorders>'
           f'<w:tblLayout w:type="fixed"/><w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>{grid}</w:tblGrid>'
           f'{"".join(rows)}</w:tbl>')
    return xml, words


def body_xml(kind, pages, seed):
    """The block content of the body and the number of numbered-list instances, about
    `pages` pages of chapters (heading 1), sections (heading 2), paragraphs and lists."""
    rng = random.Random(seed)
    width = kind.page[0] - kind.margins[1] - kind.margins[3]
    scale = (width / (TWIPS_PER_INCH * 6.5)) * (22 / kind.size) ** 2
    target_words = int(pages * WORDS_PER_PAGE_11PT * scale * (259 / 240 if kind.line_rule == "auto" else 1)
                       * (240 / kind.line if kind.line_rule == "auto" else 1))
    blocks = []
    lists = 0
    words = 0
    chapter = 0
    while words < target_words:
        chapter += 1
        blocks.append(_paragraph("Heading1", _run(f"Chapter {chapter}: " + " ".join(_words(rng, 3)).title())))
        for section in range(rng.randint(2, 5)):
            blocks.append(_paragraph("Heading2", _run(f"{chapter}.{section + 1} " +
                                                      " ".join(_words(rng, rng.randint(2, 6))).capitalize())))
            for _ in range(rng.randint(3, 9)):
                roll = rng.random()
                if kind.tables and roll > 0.88:
                    table, n = _table(rng)
                    # A short paragraph follows, so that two tables never touch (touching
                    # tables read as one).
                    blocks.append(table)
                    blocks.append(_paragraph(None, _run(_sentence_text(rng, 8))))
                    words += n + 8
                elif roll < 0.15:
                    numbered = rng.random() < 0.5
                    if numbered:
                        lists += 1
                    num = 1 + lists if numbered else 1
                    for _ in range(rng.randint(3, 8)):
                        level = 1 if rng.random() < 0.2 else 0
                        n = rng.randint(4, 40)
                        blocks.append(_paragraph("ListParagraph", _run(_sentence_text(rng, n)), num, level))
                        words += n
                else:
                    n = rng.choice((rng.randint(8, 40), rng.randint(40, 120), rng.randint(120, 260)))
                    page_break = kind.explicit_breaks and rng.random() < 0.03
                    blocks.append(_paragraph(None, _body_runs(rng, n, page_break)))
                    words += n
    return "".join(blocks), lists


def document_xml(kind, pages, seed):
    body, lists = body_xml(kind, pages, seed)
    top, right, bottom, left = kind.margins
    sect = (f'<w:sectPr><w:pgSz w:w="{kind.page[0]}" w:h="{kind.page[1]}"/>'
            f'<w:pgMar w:top="{top}" w:right="{right}" w:bottom="{bottom}" w:left="{left}" '
            f'w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="720"/></w:sectPr>')
    xml = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           f'<w:document xmlns:w="{W_NS}" xmlns:r="{R_NS}"><w:body>{body}{sect}</w:body></w:document>')
    return xml, lists


def styles_xml(kind):
    fonts = (f'<w:rFonts w:ascii="{kind.family}" w:hAnsi="{kind.family}" w:eastAsia="{kind.family}" '
             f'w:cs="{kind.family}"/>')
    jc = '<w:jc w:val="both"/>' if kind.justify else '<w:jc w:val="left"/>'
    rule = kind.line_rule
    heading_break = "<w:pageBreakBefore/>" if kind.heading_page_break else ""
    heading_line = f'w:line="{kind.line}" w:lineRule="{rule}"' if rule == "exact" else 'w:line="240" w:lineRule="auto"'
    if rule == "exact":
        heading1_line = f'w:line="{kind.line * 2}" w:lineRule="exact"'
    else:
        heading1_line = heading_line
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:styles xmlns:w="{W_NS}">'
            f'<w:docDefaults><w:rPrDefault><w:rPr>{fonts}<w:sz w:val="{kind.size}"/><w:szCs w:val="{kind.size}"/>'
            f'<w:lang w:val="en-US"/></w:rPr></w:rPrDefault>'
            f'<w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="{kind.after}" w:line="{kind.line}" '
            f'w:lineRule="{rule}"/></w:pPr></w:pPrDefault></w:docDefaults>'
            f'<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
            f'<w:qFormat/><w:pPr><w:widowControl/>{jc}<w:ind w:left="0" w:right="0" w:firstLine="0"/></w:pPr>'
            f'</w:style>'
            f'<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>'
            f'<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/>'
            f'<w:pPr><w:keepNext/><w:keepLines/>{heading_break}<w:spacing w:before="0" w:after="240" '
            f'{heading1_line}/><w:jc w:val="left"/><w:outlineLvl w:val="0"/></w:pPr>'
            f'<w:rPr><w:b/><w:sz w:val="{kind.size + 10}"/><w:szCs w:val="{kind.size + 10}"/></w:rPr></w:style>'
            f'<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/>'
            f'<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/>'
            f'<w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="0" w:after="120" {heading_line}/>'
            f'<w:jc w:val="left"/><w:outlineLvl w:val="1"/></w:pPr>'
            f'<w:rPr><w:b/><w:sz w:val="{kind.size + 4}"/><w:szCs w:val="{kind.size + 4}"/></w:rPr></w:style>'
            f'<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>'
            f'<w:basedOn w:val="Normal"/><w:qFormat/>'
            f'<w:pPr><w:spacing w:after="60"/><w:ind w:left="720" w:hanging="360"/></w:pPr></w:style>'
            f'<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">'
            f'<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/></w:style>'
            f'</w:styles>')


def _level_indent(ilvl):
    return 720 * (ilvl + 1)


def _level(ilvl, fmt, text, family):
    left = _level_indent(ilvl)
    return (f'<w:lvl w:ilvl="{ilvl}"><w:start w:val="1"/><w:numFmt w:val="{fmt}"/>'
            f'<w:lvlText w:val="{text}"/><w:lvlJc w:val="left"/>'
            f'<w:pPr><w:ind w:left="{left}" w:hanging="360"/></w:pPr>'
            f'<w:rPr><w:rFonts w:ascii="{family}" w:hAnsi="{family}"/></w:rPr></w:lvl>')


def numbering_xml(kind, lists):
    """Abstract list 0 holds bullets, 1 decimal numbers; num 1 is the bullets, nums 2 and
    on each one numbered list that starts again at 1."""
    family = kind.family
    bullets = _level(0, "bullet", "\u2022", family) + _level(1, "bullet", "\u2013", family)
    numbers = _level(0, "decimal", "%1.", family) + _level(1, "lowerLetter", "%2)", family)
    nums = '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
    for n in range(2, lists + 2):
        nums += (f'<w:num w:numId="{n}"><w:abstractNumId w:val="1"/>'
                 f'<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>')
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:numbering xmlns:w="{W_NS}">'
            f'<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>{bullets}</w:abstractNum>'
            f'<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>{numbers}</w:abstractNum>'
            f'{nums}</w:numbering>')


SETTINGS = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:settings xmlns:w="{W_NS}"><w:defaultTabStop w:val="720"/>'
            f'<w:characterSpacingControl w:val="doNotCompress"/>'
            f'<w:compat><w:compatSetting w:name="compatibilityMode" '
            f'w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat></w:settings>')

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/styles.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
    '<Override PartName="/word/numbering.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>'
    '<Override PartName="/word/settings.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
    '</Types>')

ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    f'<Relationships xmlns="{PACKAGE_RELS}">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'officeDocument" Target="word/document.xml"/></Relationships>')

DOCUMENT_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    f'<Relationships xmlns="{PACKAGE_RELS}">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" '
    'Target="styles.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'numbering" Target="numbering.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'settings" Target="settings.xml"/></Relationships>')


def build_long_document(kind_name, pages, seed=None):
    """The bytes of a .docx of about `pages` pages of the kind named `kind_name`."""
    kind = ALL_KINDS[kind_name]
    if seed is None:
        seed = f"{kind_name}/{pages}"
    document, lists = document_xml(kind, pages, seed)
    out = io.BytesIO()
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("word/_rels/document.xml.rels", DOCUMENT_RELS), ("word/document.xml", document),
             ("word/styles.xml", styles_xml(kind)), ("word/numbering.xml", numbering_xml(kind, lists)),
             ("word/settings.xml", SETTINGS)]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name, xml in parts:
            # A fixed date, so that the same arguments give the same bytes.
            package.writestr(zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0)), xml,
                             compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("--pages", type=int, default=300)
    parser.add_argument("--kinds", default=",".join(KINDS))
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    for name in args.kinds.split(","):
        path = args.out / f"long-{name}-{args.pages}.docx"
        path.write_bytes(build_long_document(name, args.pages))
        print(path)


if __name__ == "__main__":
    main()
