"""Document.compare: generated pairs of each kind of edit and pairs made from corpus
documents by random edit scripts are compared; accepting every revision of the result
must give the edited document's text and formatting, rejecting every one the base's;
the result reopens and its PDF passes qpdf. A failed comparison leaves both documents'
bytes and handles as they were."""

import io
import pathlib
import random
import re
import shutil
import subprocess
import tempfile
import threading
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
MAIN_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"
HEADER_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"
AT = "2024-05-01T10:00:00Z"
CORPUS = pathlib.Path("/work/shared/corpus")
# A 1x1 transparent PNG, and another one that differs in its bytes.
PNG_A = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                      "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082")
PNG_B = PNG_A[:-16] + bytes(reversed(PNG_A[-16:-12])) + PNG_A[-12:]


def run(text, props=""):
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{text}</w:t></w:r>'


def para(*content, props=""):
    ppr = f"<w:pPr>{props}</w:pPr>" if props else ""
    return f"<w:p>{ppr}{''.join(content)}</w:p>"


def cell_row(*texts):
    return "<w:tr>" + "".join(f"<w:tc>{para(run(t))}</w:tc>" for t in texts) + "</w:tr>"


def row_of(*cells):
    """A table row of one cell per content."""
    return "<w:tr>" + "".join(f"<w:tc>{c}</w:tc>" for c in cells) + "</w:tr>"


def table(*rows):
    grid = '<w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>'
    return f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr>{grid}{"".join(rows)}</w:tbl>'


def picture(rel_id, shape_id=1):
    return ('<w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">'
            f'<wp:extent cx="91440" cy="91440"/><wp:docPr id="{shape_id}" name="Picture {shape_id}"/>'
            '<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            '<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            '<pic:nvPicPr><pic:cNvPr id="1" name="p.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="{rel_id}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="91440" cy="91440"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r>')


SECTION = '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>'


def docx(body, header=None, media=None, links=None, headers=None, final_section=True):
    """A package around `body`, with a default header holding `header`, picture parts
    {relationship id: bytes}, external hyperlinks {relationship id: url} and more header
    parts {relationship id: (part name, content)} for sections of the body to name;
    without `final_section` the body has no final section properties."""
    section = SECTION if final_section else ""
    rels = ""
    overrides = f'<Override PartName="/word/document.xml" ContentType="{MAIN_TYPE}"/>'
    if header is not None:
        section = section.replace("<w:sectPr>", '<w:sectPr><w:headerReference w:type="default" r:id="rIdHdr"/>')
        rels += f'<Relationship Id="rIdHdr" Type="{REL}header" Target="header1.xml"/>'
        overrides += f'<Override PartName="/word/header1.xml" ContentType="{HEADER_TYPE}"/>'
    for rid, (name, _) in (headers or {}).items():
        rels += f'<Relationship Id="{rid}" Type="{REL}header" Target="{name}"/>'
        overrides += f'<Override PartName="/word/{name}" ContentType="{HEADER_TYPE}"/>'
    for rid, _ in (media or {}).items():
        rels += f'<Relationship Id="{rid}" Type="{REL}image" Target="media/{rid}.png"/>'
    for rid, url in (links or {}).items():
        rels += f'<Relationship Id="{rid}" Type="{REL}hyperlink" Target="{url}" TargetMode="External"/>'
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
                   f"{overrides}</Types>")
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{W}" xmlns:r="{R}" xmlns:m="{M}">'
                   f"<w:body>{body}{section}</w:body></w:document>")
        z.writestr("word/_rels/document.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f"{rels}</Relationships>")
        if header is not None:
            z.writestr("word/header1.xml", f'<?xml version="1.0" encoding="UTF-8"?><w:hdr xmlns:w="{W}" xmlns:r="{R}">{header}</w:hdr>')
        for name, content in (headers or {}).values():
            z.writestr(f"word/{name}", f'<?xml version="1.0" encoding="UTF-8"?><w:hdr xmlns:w="{W}" xmlns:r="{R}">{content}</w:hdr>')
        for rid, data in (media or {}).items():
            z.writestr(f"word/media/{rid}.png", data)
    return out.getvalue()


def _local(tag):
    return tag.rpartition("}")[2]


def story_view(package, part="word/document.xml"):
    """What accepting or rejecting must reproduce: per paragraph (table cells included) its
    text, the formatting of each run that holds text, and its own properties but
    revision records; pictures by the bytes their relationship points to, links by URL."""
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        names = set(z.namelist())
        if part not in names:
            return None
        root = ET.fromstring(z.read(part))
        rels_name = part.replace("word/", "word/_rels/") + ".rels"
        targets = {}
        if rels_name in names:
            for rel in ET.fromstring(z.read(rels_name)):
                target = rel.get("Target")
                if rel.get("TargetMode") == "External":
                    targets[rel.get("Id")] = ("url", target)
                else:
                    name = "word/" + target if not target.startswith("/") else target[1:]
                    targets[rel.get("Id")] = ("part", z.read(name) if name in names and rel.get("Type").endswith("/image") else name)
    view = []
    stack = [root]
    while stack:
        element = stack.pop()
        tag = _local(element.tag)
        if tag == "p":
            view.append(_paragraph_view(element, targets))
            continue
        stack.extend(reversed(list(element)))
    return view


# How the same on/off value may be spelt; a toggle whose value is on reads as the bare toggle.
_ON_OFF = {"0": "false", "off": "false", "false": "false", "1": "true", "on": "true", "true": "true"}


def _canonical(element):
    """An element as what it says: attributes in name order, on/off values in one
    spelling, children in order of their own canonical forms, no indentation."""
    attributes = tuple(sorted((_local(k), _ON_OFF.get(v, v) if _local(k) == "val" else v)
                              for k, v in element.attrib.items()))
    if attributes == (("val", "true"),) and len(element) == 0:
        attributes = ()
    return (_local(element.tag), attributes, (element.text or "").strip(),
            tuple(sorted(_canonical(child) for child in element)))


def _props(element):
    if element is None:
        return ()
    return tuple(sorted(_canonical(child) for child in element
                        if _local(child.tag) not in ("rPrChange", "pPrChange", "ins", "del", "rPr")))


def _paragraph_view(p, targets):
    runs = []
    refs = []
    stack = [p]
    while stack:
        element = stack.pop()
        tag = _local(element.tag)
        if tag == "r":
            text = "".join(t.text or "" for t in element.iter() if _local(t.tag) in ("t", "delText", "instrText"))
            if text:
                runs.append((text, _props(element.find(f"{{{W}}}rPr"))))
        for key, value in element.attrib.items():
            if key.startswith("{" + R + "}"):
                refs.append(targets.get(value, ("missing", value)))
        if tag == "oMath":
            runs.append(("".join(t.text or "" for t in element.iter() if _local(t.tag) == "t"), ("math",)))
            continue
        if element is not p and tag == "p":
            continue
        stack.extend(reversed(list(element)))
    # Adjacent runs of equal formatting read the same however they are cut.
    merged = []
    for text, props in runs:
        if merged and merged[-1][1] == props:
            merged[-1] = (merged[-1][0] + text, props)
        else:
            merged.append((text, props))
    return (_props(p.find(f"{{{W}}}pPr")), merged, refs)


def resolved(package, reject):
    doc = tavro.Document.from_bytes(package)
    doc._resolve_revisions(reject)
    return doc.to_bytes()


def check_round_trip(base_bytes, edited_bytes, parts=("word/document.xml",)):
    base = tavro.Document.from_bytes(base_bytes)
    edited = tavro.Document.from_bytes(edited_bytes)
    diagnostics = base.compare(edited, "Reviewer", AT)
    assert isinstance(diagnostics, tuple)
    result = base.to_bytes()
    assert tavro.Document.from_bytes(result).to_bytes()
    accepted = resolved(result, False)
    rejected = resolved(result, True)
    for part in parts:
        assert story_view(accepted, part) == story_view(edited.to_bytes(), part), part
        assert story_view(rejected, part) == story_view(tavro.Document.from_bytes(base_bytes).to_bytes(), part), part
    if shutil.which("qpdf"):
        with tempfile.NamedTemporaryFile(suffix=".pdf") as pdf:
            pdf.write(base.to_pdf())
            pdf.flush()
            checked = subprocess.run(["qpdf", "--check", pdf.name], capture_output=True)
        assert checked.returncode in (0, 3), checked.stdout.decode(errors="replace")
    return result


BOOKMARK = '<w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/>'
FIELD = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>'
         '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("1") + '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
LINK = '<w:hyperlink r:id="rIdL1">' + run("site") + "</w:hyperlink>"
FIELD = '<w:fldSimple w:instr=" PAGE ">' + run("1") + "</w:fldSimple>"
# A complex field whose result is split over runs, with an empty run among its instruction.
CROSS_REFERENCE = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                   '<w:r><w:instrText xml:space="preserve"> REF _Ref1 \\h </w:instrText></w:r><w:r/>'
                   '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("TIT") + run("L") + run("E") +
                   '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
CONTROL = '<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent>{}</w:sdtContent></w:sdt>'
INLINE_CONTROL = CONTROL.format(run("in")).replace('w:val="t"', 'w:val="i"')
ANCHOR_LINK = '<w:hyperlink w:anchor="top">' + run("up") + run(" there", "<w:i/>") + "</w:hyperlink>"
COMMENT_START = '<w:commentRangeStart w:id="7"/>'
COMMENT_END = '<w:commentRangeEnd w:id="7"/>'
EMPTY_LINK = '<w:hyperlink r:id="rIdL1"/>'
EMPTY_FIELD = '<w:fldSimple w:instr=" PAGE "/>'
EQUATION = "<m:oMath><m:r><m:t>x=1</m:t></m:r></m:oMath>"
# A hyperlink inside a hyperlink, as a converter writes a numbered heading's link.
NESTED_LINK = ('<w:hyperlink w:anchor="top">' + run("Short words") + run(" ") +
               '<w:hyperlink w:anchor="top">' + run("1") + "</w:hyperlink></w:hyperlink>")

# A complex field with markup between its begin and instruction runs.
FIELD_HOLDING = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>{}'
                 '<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>'
                 '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("1") + '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
PROOFING_FIELD = FIELD_HOLDING.format('<w:proofErr w:type="spellStart"/>')

SECTION_BREAK = para(run("end of part"),
                     props='<w:sectPr><w:type w:val="evenPage"/><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>')

def section_break(text, header_rid=None):
    """A paragraph that ends an odd-page section, naming the header `header_rid` if given."""
    reference = f'<w:headerReference w:type="default" r:id="{header_rid}"/>' if header_rid else ""
    return para(run(text), props=f'<w:sectPr>{reference}<w:type w:val="oddPage"/><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>')


SECTION_HEADERS = {"rIdHdr2": ("header2.xml", para(run("second head"))), "rIdHdr3": ("header3.xml", para(run("third head")))}

# name: (base package, edited package, parts to check)
PAIRS = {
    "insertion": (docx(para(run("one")) + para(run("three"))),
                  docx(para(run("one")) + para(run("two")) + para(run("three")))),
    "deletion": (docx(para(run("one")) + para(run("two")) + para(run("three"))),
                 docx(para(run("one")) + para(run("three")))),
    "words": (docx(para(run("the quick fox"))), docx(para(run("the slow brown fox")))),
    "move": (docx(para(run("alpha")) + para(run("beta")) + para(run("gamma"))),
             docx(para(run("beta")) + para(run("gamma")) + para(run("alpha")))),
    "run_formatting": (docx(para(run("plain"))), docx(para(run("plain", "<w:b/>")))),
    "paragraph_formatting": (docx(para(run("centred"))), docx(para(run("centred"), props='<w:jc w:val="center"/>'))),
    "two_appended_at_end": (docx(para(run("one"))), docx(para(run("one")) + para(run("two")) + para(run("three")))),
    "two_deleted_at_end": (docx(para(run("one")) + para(run("two")) + para(run("three"))), docx(para(run("one")))),
    "appended_after_formatted": (docx(para(run("one"), props='<w:jc w:val="right"/>')),
                                 docx(para(run("one"), props='<w:jc w:val="right"/>') + para(run("two")))),
    "bookmark_inserted": (docx(para(run("a"))), docx(para(run("a")) + para(BOOKMARK, run("marked")))),
    "bookmark_deleted": (docx(para(run("a")) + para(BOOKMARK, run("marked"))), docx(para(run("a")))),
    "field_inserted": (docx(para(run("a"))), docx(para(run("a")) + para(run("page "), FIELD))),
    "field_deleted": (docx(para(run("a")) + para(run("page "), FIELD)), docx(para(run("a")))),
    "hyperlink_inserted": (docx(para(run("a"))), docx(para(run("a")) + para(run("see "), LINK), links={"rIdL1": "http://example.com/"})),
    "hyperlink_deleted": (docx(para(run("a")) + para(run("see "), LINK), links={"rIdL1": "http://example.com/"}),
                          docx(para(run("a")), links={"rIdL1": "http://example.com/"})),
    "anchor_hyperlink_inserted_between": (docx(para(run("a")) + para(run("c"))),
                                          docx(para(run("a")) + para(ANCHOR_LINK, run(" b")) + para(run("c")))),
    "anchor_hyperlink_deleted_between": (docx(para(run("a")) + para(ANCHOR_LINK) + para(run("c"))),
                                         docx(para(run("a")) + para(run("c")))),
    "field_in_a_hyperlink_inserted": (docx(para(run("a"))),
                                      docx(para(run("a")) + para('<w:hyperlink r:id="rIdL1">' + FIELD + "</w:hyperlink>"),
                                           links={"rIdL1": "http://example.com/"})),
    "field_moved": (docx(para(run("alpha"), FIELD) + para(run("beta")) + para(run("gamma"))),
                    docx(para(run("beta")) + para(run("gamma")) + para(run("alpha"), FIELD))),
    "hyperlink_moved": (docx(para(run("alpha"), LINK) + para(run("beta")) + para(run("gamma")), links={"rIdL1": "http://example.com/"}),
                        docx(para(run("beta")) + para(run("gamma")) + para(run("alpha"), LINK), links={"rIdL1": "http://example.com/"})),
    # The bookmark stands after another run on one side, so the paragraph is written as
    # a deleted and an inserted copy, each holding the bookmark (and the picture).
    "bookmark_moved_within_a_changed_paragraph": (docx(para(run("a "), BOOKMARK, run("b"))),
                                                  docx(para(run("x "), run("a ", "<w:b/>"), BOOKMARK, run("b")))),
    "picture_in_a_split_paragraph": (
        docx(para(run("a "), BOOKMARK, picture("rIdP1", 4)), media={"rIdP1": PNG_A}),
        docx(para(run("x "), run("a ", "<w:b/>"), BOOKMARK, picture("rIdP1", 4)), media={"rIdP1": PNG_A})),
    # Owners without element children: nothing to wrap inside them, and no revision may hold them.
    "empty_hyperlink_inserted_between": (docx(para(run("a")) + para(run("c")), links={"rIdL1": "http://example.com/"}),
                                         docx(para(run("a")) + para(run("b"), EMPTY_LINK) + para(run("c")),
                                              links={"rIdL1": "http://example.com/"})),
    "empty_hyperlink_deleted_at_end": (docx(para(run("a")) + para(run("see "), EMPTY_LINK), links={"rIdL1": "http://example.com/"}),
                                       docx(para(run("a")), links={"rIdL1": "http://example.com/"})),
    "empty_field_inserted": (docx(para(run("a"))), docx(para(run("a")) + para(run("page "), EMPTY_FIELD))),
    "empty_field_deleted_between": (docx(para(run("a")) + para(EMPTY_FIELD) + para(run("c"))),
                                    docx(para(run("a")) + para(run("c")))),
    "empty_field_moved": (docx(para(run("alpha"), EMPTY_FIELD) + para(run("beta")) + para(run("gamma"))),
                          docx(para(run("beta")) + para(run("gamma")) + para(run("alpha"), EMPTY_FIELD))),
    "empty_field_in_a_hyperlink_inserted": (
        docx(para(run("a")), links={"rIdL1": "http://example.com/"}),
        docx(para(run("a")) + para('<w:hyperlink r:id="rIdL1">' + run("x") + EMPTY_FIELD + "</w:hyperlink>"),
             links={"rIdL1": "http://example.com/"})),
    # What a hyperlink holds inside a hyperlink is no run of the paragraph: the runs
    # around it are revised in place.
    "text_reworded_in_a_hyperlink_holding_a_hyperlink": (
        docx(para(run("a")) + para(NESTED_LINK) + para(run("b"))),
        docx(para(run("a")) + para(NESTED_LINK.replace("Short", "Long")) + para(run("b")))),
    "bold_given_in_a_hyperlink_holding_a_hyperlink": (
        docx(para(NESTED_LINK)), docx(para(NESTED_LINK.replace(run("Short words"), run("Short words", "<w:b/>"))))),
    "text_reworded_beside_a_field_in_a_hyperlink": (
        docx(para(run("a "), '<w:hyperlink r:id="rIdL1">' + run("see ") + FIELD + "</w:hyperlink>"),
             links={"rIdL1": "http://example.com/"}),
        docx(para(run("a "), '<w:hyperlink r:id="rIdL1">' + run("look ") + FIELD + "</w:hyperlink>"),
             links={"rIdL1": "http://example.com/"})),
    "equation_inserted": (docx(para(run("a"))), docx(para(run("a")) + para(EQUATION))),
    # A bookmark makes the paragraph one that is rebuilt around its runs, a field among them.
    "text_beside_a_field_changed": (docx(para(run("a")) + para(BOOKMARK, run("page "), FIELD)),
                                    docx(para(run("a")) + para(BOOKMARK, run("leaf "), FIELD))),
    # The edit deletes the empty paragraph before a cross-reference and rewords the text
    # beside it; the body alignment pairs the empty paragraph with the reworded one, so
    # the field stands on one side of their runs and the pair is written whole.
    "cross_reference_reworded_after_a_deleted_empty_paragraph": (
        docx(para('<w:bookmarkStart w:id="0" w:name="_Ref1"/>', run("TITLE"), '<w:bookmarkEnd w:id="0"/>') + para() +
             para(run("Cross-reference: "), CROSS_REFERENCE)),
        docx(para('<w:bookmarkStart w:id="0" w:name="_Ref1"/>', run("TITLE"), '<w:bookmarkEnd w:id="0"/>') +
             para(run("changed"), CROSS_REFERENCE))),
    "field_dropped_from_a_reworded_paragraph": (docx(para(run("a")) + para(run("page "), FIELD)),
                                                docx(para(run("a")) + para(run("leaf ")))),
    "field_given_to_a_paragraph": (docx(para(run("a")) + para(run("page "))),
                                   docx(para(run("a")) + para(run("page "), CROSS_REFERENCE))),
    "field_dropped_inside_a_content_control": (docx(para(run("a")) + CONTROL.format(para(run("page "), FIELD) + para(run("m")))),
                                               docx(para(run("a")) + CONTROL.format(para(run("leaf ")) + para(run("m"))))),
    "bookmark_lost_inside_a_content_control": (docx(para(run("a")) + CONTROL.format(para(BOOKMARK, run("q"))) + para(run("z"))),
                                               docx(para(run("a")) + CONTROL.format(para(run("r"))) + para(run("z")))),
    # Cells pair their paragraphs one by one: the field's paragraph is deleted and the
    # edited one inserted inside the cell, the last one's mark ending the cell.
    "field_dropped_inside_a_table_cell": (
        docx(para(run("a")) + table(row_of(para(run("page "), FIELD), para(run("b")))) + para()),
        docx(para(run("a")) + table(cell_row("leaf ", "b")) + para())),
    "field_given_to_a_table_cell_paragraph": (
        docx(para(run("a")) + table(row_of(para(run("x")) + para(run("page "), props='<w:jc w:val="center"/>'))) + para()),
        docx(para(run("a")) + table(row_of(para(run("x")) + para(run("page "), CROSS_REFERENCE))) + para())),
    # The deleted and the inserted copy both hold the bookmark: the inserted one takes a fresh id.
    "field_dropped_beside_a_bookmark_in_a_cell": (
        docx(para(run("a")) + table(row_of(para(BOOKMARK, run("page "), FIELD))) + para()),
        docx(para(run("a")) + table(row_of(para(BOOKMARK, run("leaf ")))) + para())),
    "field_dropped_from_a_cell_first_paragraph": (
        docx(table(row_of(para(run("page "), FIELD) + para(run("m")))) + para(run("z"))),
        docx(table(row_of(para(run("leaf ")) + para(run("m")))) + para(run("z")))),
    # The comparison writes an inline content control indented; the edited document
    # keeps it as read.
    # A bookmark start standing among the body's items only in the base (corpus pageref):
    # kept on both sides, it must not renumber the bookmarks the paragraphs hold.
    "bookmark_start_between_paragraphs_only_in_the_base": (
        docx('<w:bookmarkStart w:id="0" w:name="_Toc1"/>' +
             para(run("toc"), '<w:bookmarkEnd w:id="0"/>') +
             para('<w:bookmarkStart w:id="1" w:name="_Toc2"/>', run("Title"), '<w:bookmarkEnd w:id="1"/>') + para(run("x"))),
        docx(para(run("toc"), '<w:bookmarkEnd w:id="0"/>') +
             para('<w:bookmarkStart w:id="1" w:name="_Toc2"/>', run("Title"), '<w:bookmarkEnd w:id="1"/>') + para(run("y")))),
    # Markup without text between a field's runs (spell-check marks) keeps it one run.
    "text_beside_a_field_holding_a_proofing_mark": (docx(para(BOOKMARK, PROOFING_FIELD, run(" one two"))),
                                                    docx(para(BOOKMARK, PROOFING_FIELD, run(" one six")))),
    "field_holding_a_proofing_mark_deleted": (docx(para(BOOKMARK, run("a "), PROOFING_FIELD) + para(run("z"))),
                                              docx(para(BOOKMARK, run("a ")) + para(run("z")))),
    "text_beside_a_field_holding_a_permission_range": (
        docx(para(BOOKMARK, FIELD_HOLDING.format('<w:permStart w:id="1" w:edGrp="everyone"/><w:permEnd w:id="1"/>'), run(" one two"))),
        docx(para(BOOKMARK, FIELD_HOLDING.format('<w:permStart w:id="1" w:edGrp="everyone"/><w:permEnd w:id="1"/>'), run(" one six")))),
    # A paragraph written as one that went and one that came is no move (corpus golden
    # image: toggling bold gave a result-less simple field an empty bold run).
    "field_paragraph_split_in_place_before_an_appended_one": (
        docx(para(run("x")) + para('<w:fldSimple w:instr="REF b"/>', props='<w:pStyle w:val="BodyText"/>')),
        docx(para(run("x")) + para('<w:fldSimple w:instr="REF b"><w:r><w:rPr><w:b/></w:rPr></w:r></w:fldSimple>',
                                   props='<w:pStyle w:val="BodyText"/>') + para(run("added")))),
    # An inline control written as an empty-element tag.
    "text_beside_an_empty_inline_control_changed": (
        docx(para(run("one two "), CONTROL.format("").replace("<w:sdtContent></w:sdtContent>", "<w:sdtContent/>"))),
        docx(para(run("one six "), CONTROL.format("").replace("<w:sdtContent></w:sdtContent>", "<w:sdtContent/>")))),
    "inline_control_given_text_where_it_was_an_empty_tag": (
        docx(para(run("one "), CONTROL.format("").replace("<w:sdtContent></w:sdtContent>", "<w:sdtContent/>"), run(" two"))),
        docx(para(run("one "), CONTROL.format(run("in")), run(" two")))),
    "inline_control_beside_a_changed_paragraph": (docx(para(run("one "), INLINE_CONTROL) + para(run("x"))),
                                                  docx(para(run("one "), INLINE_CONTROL) + para(run("y")))),
    "inline_control_in_a_cell_beside_a_changed_paragraph": (
        docx(table(row_of(para(run("a "), INLINE_CONTROL))) + para(run("x"))),
        docx(table(row_of(para(run("a "), INLINE_CONTROL))) + para(run("y")))),
    "run_appended_after_an_inline_control": (docx(para(run("one "), INLINE_CONTROL)),
                                             docx(para(run("one "), INLINE_CONTROL, run(" three")))),
    "word_changed_before_an_inline_control": (docx(para(run("one "), INLINE_CONTROL, run(" two"))),
                                              docx(para(run("six "), INLINE_CONTROL, run(" two")))),
    "inline_control_text_changed": (docx(para(run("one "), INLINE_CONTROL, run(" two"))),
                                    docx(para(run("one "), INLINE_CONTROL.replace(">in<", ">out<"), run(" two")))),
    # No record of a field pair carries the formatting of the field's runs: the
    # paragraph is written whole, also when it ends a section.
    "field_runs_made_bold": (docx(para(run("a")) + para(CROSS_REFERENCE) + para(run("z"))),
                             docx(para(run("a")) + para(CROSS_REFERENCE.replace("<w:r>", "<w:r><w:rPr><w:b/></w:rPr>")) +
                                  para(run("z")))),
    "field_runs_made_bold_in_a_section_break": (
        docx(para(run("a")) + para(CROSS_REFERENCE, props=SECTION_BREAK[SECTION_BREAK.index("<w:sectPr>"):SECTION_BREAK.index("</w:pPr>")]) + para(run("z"))),
        docx(para(run("a")) + para(CROSS_REFERENCE.replace("<w:r>", "<w:r><w:rPr><w:b/></w:rPr>"),
                                   props=SECTION_BREAK[SECTION_BREAK.index("<w:sectPr>"):SECTION_BREAK.index("</w:pPr>")]) + para(run("z")))),
    "field_result_changed": (docx(para(BOOKMARK, run("page "), FIELD) + para(run("b"))),
                             docx(para(BOOKMARK, run("page "), FIELD.replace(run("1"), run("2"))) + para(run("b")))),
    # Markers make these paragraphs ones that sign alike whatever their formatting, so
    # the formatting is all that tells them apart.
    "bold_beside_a_bookmark": (docx(para(run("a "), BOOKMARK, run("b"))),
                               docx(para(run("a ", "<w:b/>"), BOOKMARK, run("b")))),
    "bold_dropped_beside_a_comment_range": (
        docx(para(run("a ", "<w:b/>"), COMMENT_START, run("b"), COMMENT_END)),
        docx(para(run("a "), COMMENT_START, run("b"), COMMENT_END))),
    "italic_inside_a_hyperlink": (docx(para(run("see "), LINK), links={"rIdL1": "http://example.com/"}),
                                  docx(para(run("see "), LINK.replace(run("site"), run("site", "<w:i/>"))),
                                       links={"rIdL1": "http://example.com/"})),
    "centred_beside_a_hyperlink": (docx(para(run("see "), LINK), links={"rIdL1": "http://example.com/"}),
                                   docx(para(run("see "), LINK, props='<w:jc w:val="center"/>'),
                                        links={"rIdL1": "http://example.com/"})),
    "centred_and_reworded_beside_a_bookmark": (docx(para(BOOKMARK, run("b"))),
                                               docx(para(BOOKMARK, run("c"), props='<w:jc w:val="center"/>'))),
    # A paragraph property change does not carry the paragraph mark's own formatting.
    "paragraph_mark_formatted": (docx(para(run("a"), props='<w:jc w:val="right"/>')),
                                 docx(para(run("a"), props='<w:rPr><w:b/></w:rPr>'))),
    "paragraph_mark_unformatted": (docx(para(run("a"), props='<w:rPr><w:lang w:val="en-US"/></w:rPr>')),
                                   docx(para(run("a"), props='<w:jc w:val="right"/>'))),
    # Formatting the model does not read (no proofing, text alignment) is carried by the
    # change record and by the written run or paragraph, each side its own.
    "bold_given_beside_unread_run_formatting": (
        docx(para(run("a", "<w:noProof/>"))), docx(para(run("a", "<w:b/>")))),
    "unread_run_formatting_kept_while_bold_goes": (
        docx(para(run("a", "<w:b/><w:noProof/>"))), docx(para(run("a", "<w:noProof/>")))),
    "alignment_changed_beside_unread_paragraph_formatting": (
        docx(para(run("a"), props='<w:jc w:val="right"/><w:textAlignment w:val="center"/>')),
        docx(para(run("a"), props='<w:jc w:val="center"/>'))),
    "picture_inserted": (docx(para(run("a"))), docx(para(run("a")) + para(picture("rIdP1")), media={"rIdP1": PNG_A})),
    # The edited picture's id names another picture in the base.
    "picture_inserted_under_a_taken_id": (
        docx(para(run("a")) + para(picture("rIdP1")), media={"rIdP1": PNG_A}),
        docx(para(run("a")) + para(picture("rIdP1")) + para(picture("rIdP2", 2)), media={"rIdP1": PNG_A, "rIdP2": PNG_B})),
    # No paragraph mark stands between the table and the paragraphs after it.
    "appended_after_a_table": (docx(table(cell_row("a", "b"))),
                               docx(table(cell_row("a", "b")) + para(run("two")) + para(run("three")))),
    "deleted_after_a_table": (docx(table(cell_row("a", "b")) + para(run("two"))), docx(table(cell_row("a", "b")))),
    # The range closes between the last paragraph and the one appended after it.
    "appended_after_a_range_end": (
        docx('<w:bookmarkStart w:id="5" w:name="r"/>' + para(run("one")) + '<w:bookmarkEnd w:id="5"/>'),
        docx('<w:bookmarkStart w:id="5" w:name="r"/>' + para(run("one")) + '<w:bookmarkEnd w:id="5"/>' +
             para(run("two")))),
    "deleted_after_a_range_end": (
        docx('<w:bookmarkStart w:id="5" w:name="r"/>' + para(run("one")) + '<w:bookmarkEnd w:id="5"/>' +
             para(run("two")) + para(run("three"))),
        docx('<w:bookmarkStart w:id="5" w:name="r"/>' + para(run("one")) + '<w:bookmarkEnd w:id="5"/>')),
    # The section break's paragraph mark cannot take the revision of the paragraphs
    # after it: joining them to it would lose the break (or gain one).
    "deleted_after_a_section_break": (docx(para(run("one")) + SECTION_BREAK + para(run("two"))),
                                      docx(para(run("one")) + SECTION_BREAK)),
    "two_deleted_after_a_section_break": (docx(para(run("one")) + SECTION_BREAK + para(run("two")) + para(run("three"))),
                                          docx(para(run("one")) + SECTION_BREAK)),
    "appended_after_a_section_break": (docx(para(run("one")) + SECTION_BREAK),
                                       docx(para(run("one")) + SECTION_BREAK + para(run("two")))),
    "section_break_appended": (docx(para(run("one"))), docx(para(run("one")) + SECTION_BREAK)),
    # The alignment lines the range's deleted start up with the reworded paragraph.
    "range_start_deleted_beside_a_reworded_paragraph": (
        docx('<w:bookmarkStart w:id="11" w:name="r"/>' + para(run("A footnote")) + para(run("Test")) +
             '<w:bookmarkEnd w:id="11"/>'),
        docx(para(run("changed footnote")) + '<w:bookmarkEnd w:id="11"/>')),
    "every_paragraph_deleted": (docx(para(run("one")) + para(run("two"))), docx("")),
    "paragraph_into_an_empty_body": (docx(""), docx(para(run("one")))),
    "table_row_added": (docx(table(cell_row("a", "b")) + para()), docx(table(cell_row("a", "b"), cell_row("c", "d")) + para())),
    # A section break is tracked by its paragraph mark alone: a paragraph that gains or
    # loses one, or whose section names another header, is deleted and inserted whole.
    "section_break_dropped_from_a_paragraph": (docx(para(run("one")) + section_break("two") + para(run("three"))),
                                               docx(para(run("one")) + para(run("two")) + para(run("three")))),
    "section_break_given_to_a_paragraph": (docx(para(run("one")) + para(run("two")) + para(run("three"))),
                                           docx(para(run("one")) + section_break("two") + para(run("three")))),
    "section_break_names_another_header": (
        docx(para(run("one")) + section_break("two", "rIdHdr2") + section_break("three", "rIdHdr3") + para(run("four")),
             headers=SECTION_HEADERS),
        docx(para(run("one")) + section_break("two", "rIdHdr3") + section_break("three", "rIdHdr3") + para(run("four")),
             headers=SECTION_HEADERS)),
    # The header only the deleted section named stays in the package, named by nothing
    # once the deletion is accepted.
    "section_break_with_its_own_header_deleted": (
        docx(para(run("one")) + section_break("two", "rIdHdr2") + para(run("three")), header=para(run("head")),
             headers=SECTION_HEADERS),
        docx(para(run("one")) + para(run("three")), header=para(run("head")), headers=SECTION_HEADERS)),
    "section_break_with_its_own_header_deleted_and_header_changed": (
        docx(para(run("one")) + section_break("two", "rIdHdr2") + para(run("three")), header=para(run("head")),
             headers=SECTION_HEADERS),
        docx(para(run("one")) + para(run("three")), header=para(run("new head")))),
    "section_break_naming_a_known_header_inserted": (
        docx(para(run("one")) + para(run("three")), header=para(run("head"))),
        docx(para(run("one")) + section_break("two", "rIdHdr") + para(run("three")), header=para(run("head")))),
    "header_changed": (docx(para(run("body")), header=para(run("old head"))),
                       docx(para(run("body")), header=para(run("new head")))),
}


@pytest.mark.parametrize("name", sorted(PAIRS))
def test_generated_pair_round_trips(name):
    base, edited = PAIRS[name]
    check_round_trip(base, edited, ("word/document.xml", "word/header1.xml"))


def _hyperlinks(package, owner="hyperlink"):
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    return [e for e in root.iter() if _local(e.tag) == owner]


@pytest.mark.parametrize("name,owner", [("hyperlink_inserted", "hyperlink"), ("hyperlink_deleted", "hyperlink"),
                                        ("anchor_hyperlink_inserted_between", "hyperlink"),
                                        ("anchor_hyperlink_deleted_between", "hyperlink"),
                                        ("hyperlink_moved", "hyperlink"), ("field_inserted", "fldSimple"),
                                        ("field_deleted", "fldSimple"), ("field_moved", "fldSimple"),
                                        ("field_in_a_hyperlink_inserted", "fldSimple")])
def test_revisions_stand_inside_hyperlinks(name, owner):
    """A revision element admits runs, not hyperlinks or simple fields: the owner's runs are
    marked inside it, and resolving either way leaves no owner without content."""
    result = check_round_trip(*PAIRS[name])
    with zipfile.ZipFile(io.BytesIO(result)) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    revisions = [e for e in root.iter() if _local(e.tag) in ("ins", "del", "moveFrom", "moveTo")]
    assert not [e for e in revisions if any(_local(c.tag) == owner for c in e)]
    assert all(_local(c.tag) in ("ins", "del", "moveFrom", "moveTo") for h in _hyperlinks(result, owner) for c in h)
    base, edited = PAIRS[name]
    for reject, side in ((False, edited), (True, base)):
        links = _hyperlinks(resolved(result, reject), owner)
        assert all(len(h) for h in links), reject
        assert len(links) == len(_hyperlinks(side, owner)), reject


@pytest.mark.parametrize("name", sorted(n for n in PAIRS if n.startswith("empty_")))
def test_owners_without_children_stand_outside_revisions(name):
    """An owner with nothing inside is written with an empty revision inside it rather than
    inside a revision; each resolution keeps it on the side that has it and only there."""
    result = check_round_trip(*PAIRS[name])
    owners = ("hyperlink", "fldSimple")
    with zipfile.ZipFile(io.BytesIO(result)) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    revisions = [e for e in root.iter() if _local(e.tag) in ("ins", "del", "moveFrom", "moveTo")]
    assert not [e for e in revisions if any(_local(c.tag) in owners for c in e)]
    base, edited = PAIRS[name]
    for reject, side in ((False, edited), (True, base)):
        got = [(_local(h.tag), len(h)) for o in owners for h in _hyperlinks(resolved(result, reject), o)]
        assert got == [(_local(h.tag), len(h)) for o in owners for h in _hyperlinks(side, o)], reject


@pytest.mark.parametrize("name", ["bookmark_moved_within_a_changed_paragraph", "picture_in_a_split_paragraph"])
def test_split_copies_hold_unique_ids(name):
    """The deleted and the inserted copy of a paragraph do not share bookmark or drawing
    ids, and each resolution keeps one bookmark paired under its name."""
    result = check_round_trip(*PAIRS[name])
    with zipfile.ZipFile(io.BytesIO(result)) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    starts = [e.get(f"{{{W}}}id") for e in root.iter(f"{{{W}}}bookmarkStart")]
    drawings = [e.get("id") for e in root.iter() if _local(e.tag) == "docPr"]
    assert len(starts) == 2 and len(set(starts)) == 2
    assert len(set(drawings)) == len(drawings)
    for reject in (False, True):
        with zipfile.ZipFile(io.BytesIO(resolved(result, reject))) as z:
            side = ET.fromstring(z.read("word/document.xml"))
        starts = [(e.get(f"{{{W}}}id"), e.get(f"{{{W}}}name")) for e in side.iter(f"{{{W}}}bookmarkStart")]
        ends = [e.get(f"{{{W}}}id") for e in side.iter(f"{{{W}}}bookmarkEnd")]
        assert [name for _, name in starts] == ["_GoBack"] and ends == [starts[0][0]], reject


def _pairing_ids(package, parts):
    """Every bookmark start id and every drawing id of the parts, in part order."""
    bookmarks, drawings = [], []
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        for part in parts:
            root = ET.fromstring(z.read(part))
            bookmarks += [e.get(f"{{{W}}}id") for e in root.iter(f"{{{W}}}bookmarkStart")]
            drawings += [e.get("id") for e in root.iter() if _local(e.tag) == "docPr"]
    return bookmarks, drawings


HEADER_MARKED = '<w:bookmarkStart w:id="3" w:name="h"/><w:bookmarkEnd w:id="3"/>'


@pytest.mark.parametrize("case", ["deleted from the header, inserted in the body", "split in the body beside the header's"])
def test_pairing_ids_stay_unique_across_parts(case):
    """Bookmark and drawing ids are unique across the main part and the header after
    compare, also where the base's header and the edited body hold the same ones."""
    if case == "deleted from the header, inserted in the body":
        header = para(run("keep")) + para(HEADER_MARKED, picture("rIdP1", 7))
        base = docx(para(run("a")), header=header, media={"rIdP1": PNG_A})
        # Another signature than the header's paragraph, or it would count as moved between stories.
        edited = docx(para(run("a")) + para(run("new "), HEADER_MARKED, picture("rIdP1", 7)), header=para(run("keep")),
                      media={"rIdP1": PNG_A})
    else:
        # The header's drawings take the ids a fresh one would get first.
        header = "".join(para(picture("rIdP1", n)) for n in range(1, 12))
        base = docx(para(run("a "), BOOKMARK, picture("rIdP1", 20)), header=header, media={"rIdP1": PNG_A})
        edited = docx(para(run("x "), run("a ", "<w:b/>"), BOOKMARK, picture("rIdP1", 20)), header=header,
                      media={"rIdP1": PNG_A})
    parts = ("word/document.xml", "word/header1.xml")
    result = check_round_trip(base, edited, parts)
    bookmarks, drawings = _pairing_ids(result, parts)
    assert len(set(bookmarks)) == len(bookmarks) and len(set(drawings)) == len(drawings)
    for reject in (False, True):
        bookmarks, drawings = _pairing_ids(resolved(result, reject), parts)
        assert len(set(bookmarks)) == len(bookmarks) and len(set(drawings)) == len(drawings), reject


@pytest.mark.parametrize("kind", ["header", "footer"])
def test_a_new_sections_own_header_or_footer_is_carried_over(kind):
    """A section break inserted from the edited document names a part the base lacks:
    the part comes over whole under a relationship of its own; rejecting leaves it in
    the package, named by nothing."""
    base = docx(para(run("one")) + para(run("three")))
    edited = docx(para(run("one")) + section_break("two", "rIdHdr2") + para(run("three")), headers=SECTION_HEADERS)
    if kind == "footer":
        edited = _as_footer(edited, "header2.xml", "footer2.xml")
    name = f"word/{kind}2.xml"
    result = check_round_trip(base, edited, parts=())
    accepted, rejected = resolved(result, False), resolved(result, True)
    # Paragraph properties show the relationship id itself, which is new here.
    assert [(runs, refs) for _, runs, refs in story_view(accepted)] == \
        [(runs, refs) for _, runs, refs in story_view(edited)]
    assert [refs for _, _, refs in story_view(accepted)][1] == [("part", name)]
    assert story_view(accepted, name) == story_view(edited, name)
    assert story_view(rejected) == story_view(tavro.Document.from_bytes(base).to_bytes())
    with zipfile.ZipFile(io.BytesIO(result)) as z:
        types = z.read("[Content_Types].xml").decode()
    assert f'PartName="/{name}"' in types


def _as_footer(package, old, new):
    """The package with the header word/`old` made the footer word/`new`, named by the
    same section."""
    footer_type = HEADER_TYPE.replace("header", "footer")
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as source, zipfile.ZipFile(out, "w") as target:
        for item in source.namelist():
            data = source.read(item)
            if item == "[Content_Types].xml":
                data = data.replace(f'/word/{old}" ContentType="{HEADER_TYPE}"'.encode(),
                                    f'/word/{new}" ContentType="{footer_type}"'.encode())
            elif item == "word/_rels/document.xml.rels":
                data = data.replace(f'relationships/header" Target="{old}"'.encode(),
                                    f'relationships/footer" Target="{new}"'.encode())
            elif item == "word/document.xml":
                data = data.replace(b"w:headerReference", b"w:footerReference")
            elif item == f"word/{old}":
                item = f"word/{new}"
                data = data.replace(b"<w:hdr ", b"<w:ftr ").replace(b"</w:hdr>", b"</w:ftr>")
            target.writestr(item, data)
    return out.getvalue()


def test_picture_carried_over_points_at_the_edited_picture():
    base, edited = PAIRS["picture_inserted_under_a_taken_id"]
    result = check_round_trip(base, edited)
    accepted = story_view(resolved(result, False))
    assert [refs for _, _, refs in accepted] == [[], [("part", PNG_A)], [("part", PNG_B)]]


def _with_drawing_prefix_on_header_root(package):
    """The package with the header's picture taking its drawing prefix from the header's root."""
    wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as source, zipfile.ZipFile(out, "w") as target:
        for name in source.namelist():
            data = source.read(name)
            if name == "word/header1.xml":
                data = data.replace(f' xmlns:wp="{wp}"'.encode(), b"").replace(b"<w:hdr ", f'<w:hdr xmlns:wp="{wp}" '.encode())
            target.writestr(name, data)
    return out.getvalue()


def test_header_picture_declared_at_the_header_root():
    header = para(picture("rIdP1"))
    base = _with_drawing_prefix_on_header_root(docx(para(run("a")), header=header, media={"rIdP1": PNG_A}))
    edited = _with_drawing_prefix_on_header_root(
        docx(para(run("a")) + para(run("b")), header=header, media={"rIdP1": PNG_A}))
    check_round_trip(base, edited)


def _respelled(package, prefix, part="word/document.xml"):
    """The package with the part's Word names under `prefix` instead of w; with no
    prefix, elements take the default namespace and attributes keep w."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as source, zipfile.ZipFile(out, "w") as target:
        for name in source.namelist():
            data = source.read(name)
            if name == part:
                text = data.decode()
                element = f"{prefix}:" if prefix else ""
                text = re.sub(r"<(/?)w:", lambda m: f"<{m.group(1)}{element}", text)
                if prefix:
                    text = re.sub(r"(\s)w:(?=[A-Za-z]+=)", lambda m: f"{m.group(1)}{prefix}:", text)
                    text = text.replace(f'xmlns:w="{W}"', f'xmlns:{prefix}="{W}"')
                else:
                    text = text.replace(f'xmlns:w="{W}"', f'xmlns="{W}" xmlns:w="{W}"')
                data = text.encode()
            target.writestr(name, data)
    return out.getvalue()


@pytest.mark.parametrize("base_prefix,edited_prefix", [("ns0", "w"), ("w", "ns0"), ("ns0", "ns0"), ("", "w")])
def test_main_part_under_another_word_prefix(base_prefix, edited_prefix):
    base, edited = PAIRS["insertion"]
    base, edited = _respelled(base, base_prefix), _respelled(edited, edited_prefix)
    with zipfile.ZipFile(io.BytesIO(base)) as z:
        assert (b"<w:body" in z.read("word/document.xml")) == (base_prefix == "w")
    check_round_trip(base, edited)


@pytest.mark.parametrize("base_prefix,edited_prefix", [("ns0", "w"), ("w", "ns0"), ("ns0", "ns0"), ("", "ns0")])
def test_header_under_another_word_prefix(base_prefix, edited_prefix):
    """A header stored under another prefix is marked like one spelled w: its revisions
    resolve to either side, and the revised header declares every prefix it uses."""
    base, edited = PAIRS["header_changed"]
    base = _respelled(base, base_prefix, "word/header1.xml")
    edited = _respelled(edited, edited_prefix, "word/header1.xml")
    with zipfile.ZipFile(io.BytesIO(base)) as z:
        assert (b"<w:hdr" in z.read("word/header1.xml")) == (base_prefix == "w")
    result = check_round_trip(base, edited, ("word/document.xml", "word/header1.xml"))
    with zipfile.ZipFile(io.BytesIO(result)) as z:
        header = ET.fromstring(z.read("word/header1.xml"))
    assert {_local(e.tag) for e in header.iter() if e.tag in (f"{{{W}}}ins", f"{{{W}}}del")} == {"ins", "del"}


FOOTNOTES_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"


def _with_footnote(package, text, prefix):
    """The package with a footnotes part under `prefix` holding the separators and one
    note with `text`, which the first paragraph refers to."""
    p = prefix
    notes = (f'<?xml version="1.0" encoding="UTF-8"?><{p}:footnotes xmlns:{p}="{W}" xmlns:r="{R}">'
             f'<{p}:footnote {p}:type="separator" {p}:id="-1"><{p}:p><{p}:r><{p}:separator/></{p}:r></{p}:p></{p}:footnote>'
             f'<{p}:footnote {p}:type="continuationSeparator" {p}:id="0"><{p}:p><{p}:r><{p}:continuationSeparator/></{p}:r></{p}:p></{p}:footnote>'
             f'<{p}:footnote {p}:id="1"><{p}:p><{p}:r><{p}:t>{text}</{p}:t></{p}:r></{p}:p></{p}:footnote></{p}:footnotes>')
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as source, zipfile.ZipFile(out, "w") as target:
        for name in source.namelist():
            data = source.read(name).decode()
            if name == "[Content_Types].xml":
                data = data.replace("</Types>", f'<Override PartName="/word/footnotes.xml" ContentType="{FOOTNOTES_TYPE}"/></Types>')
            elif name == "word/_rels/document.xml.rels":
                data = data.replace("</Relationships>", f'<Relationship Id="rIdFn" Type="{REL}footnotes" Target="footnotes.xml"/></Relationships>')
            elif name == "word/document.xml":
                data = data.replace("</w:t></w:r></w:p>", '</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>', 1)
            target.writestr(name, data)
        target.writestr("word/footnotes.xml", notes)
    return out.getvalue()


def test_footnotes_under_another_word_prefix():
    body = docx(para(run("a")))
    base, edited = _with_footnote(body, "old note", "ns0"), _with_footnote(body, "new note", "ns0")
    result = check_round_trip(base, edited, ("word/document.xml", "word/footnotes.xml"))
    with zipfile.ZipFile(io.BytesIO(result)) as z:
        notes = ET.fromstring(z.read("word/footnotes.xml"))
    assert {_local(e.tag) for e in notes.iter() if e.tag in (f"{{{W}}}ins", f"{{{W}}}del")} == {"ins", "del"}


def test_footnotes_spelled_differently_are_refused_as_they_were():
    """Rewritten from its model, a notes part keeps the declarations and the note
    attributes it was read with, so its shell differs from one stored spelled w."""
    body = docx(para(run("a")))
    base = tavro.Document.from_bytes(_with_footnote(body, "old note", "ns0"))
    edited = tavro.Document.from_bytes(_with_footnote(body, "new note", "w"))
    before = (base.to_bytes(), edited.to_bytes())
    with pytest.raises(tavro.TavroError, match="footnotes story root shell changed"):
        base.compare(edited, "Reviewer", AT)
    assert (base.to_bytes(), edited.to_bytes()) == before


def test_equal_documents_under_another_word_prefix_change_nothing():
    spelled = _respelled(PAIRS["insertion"][0], "ns0")
    base, edited = tavro.Document.from_bytes(spelled), tavro.Document.from_bytes(spelled)
    before = base.to_bytes()
    assert base.compare(edited, "Reviewer", AT) == ()
    assert base.to_bytes() == before
    with zipfile.ZipFile(io.BytesIO(before)) as z:
        assert b"<ns0:body" in z.read("word/document.xml")  # kept as stored


def test_equal_documents_change_nothing():
    base = tavro.Document.from_bytes(PAIRS["insertion"][0])
    edited = tavro.Document.from_bytes(PAIRS["insertion"][0])
    handle = base.paragraphs[0]
    before = base.to_bytes()
    assert base.compare(edited, "Reviewer", AT) == ()
    assert base.to_bytes() == before
    assert handle.text == "one"  # the revision did not move


def test_a_change_moves_the_revision_once():
    base = tavro.Document.from_bytes(PAIRS["insertion"][0])
    edited = tavro.Document.from_bytes(PAIRS["insertion"][1])
    handle = base.paragraphs[0]
    base.compare(edited, "Reviewer", AT)
    with pytest.raises(tavro.StaleElementError):
        handle.text
    assert base.paragraphs[0].text == "one"


CARRY_OVER_REFUSED = "comparison cannot carry over /word/{}, a header or footer only the edited document names"


@pytest.mark.parametrize("case,message", [
    ("bad timestamp", "invalid RFC 3339 revision timestamp: yesterday"),
    ("existing revision", "document comparison requires inputs without existing modeled revisions"),
    # The final section's references cannot change: no revision holds them.
    ("the final section's own header", "comparison cannot change related-story references at section"),
    # A header or footer the edited document alone names is carried over only when it
    # stands alone: no ids to make unique, no relationships, a name the base leaves free.
    ("a new section's header holding a bookmark", CARRY_OVER_REFUSED.format("header2.xml")),
    ("a section names a header the base names nowhere", CARRY_OVER_REFUSED.format("header3.xml")),
    # No revision can hold the final section's properties coming or going.
    ("the final section goes", "comparison cannot create or remove a section shell at section"),
    # A block content control has no revision of its own, so one on a single side, not
    # moved, is refused whatever it holds: one that comes, one that goes, and one that
    # goes while a paragraph comes in its place.
    ("a block control comes", "comparison cannot insert an unmatched content-control or opaque body node"),
    ("a block control goes", "comparison cannot delete an unmatched content-control or opaque body node"),
    ("a block control holding a control goes", "comparison cannot delete an unmatched content-control or opaque body node"),
    # Nor can a control inside a control come or go.
    ("a control inside a control comes", "comparison cannot add or remove an unmatched cell or nested content control"),
    ("a control inside a control goes", "comparison cannot add or remove an unmatched cell or nested content control"),
    # A control that moved is refused as a move.
    ("a block control moves", "comparison cannot move a content-control or opaque body node"),
    # A smart tag between a complex field's runs in a paragraph that also holds a
    # bookmark: the model reads the field as one run, but text stands between its runs.
    ("a smart tag inside a field", "comparison could not correlate complex paragraph runs at body/paragraph[1]"),
    # A cell of a kept row cannot come or go either.
    ("a cell comes to a row", "comparison cannot revise row boundary structures at body/table[1]/row[0]"),
])
def test_failed_compare_leaves_both_documents_and_their_handles(case, message):
    base_bytes, edited_bytes = PAIRS["insertion"]
    timestamp = AT
    if case == "bad timestamp":
        timestamp = "yesterday"
    elif case == "existing revision":
        edited_bytes = docx(para('<w:ins w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z">' + run("x") + "</w:ins>"))
    elif case == "the final section's own header":
        edited_bytes = docx(para(run("one")), header=para(run("h")))
    elif case == "a new section's header holding a bookmark":
        edited_bytes = docx(para(run("one")) + section_break("two", "rIdHdr2") + para(run("three")),
                            headers={"rIdHdr2": ("header2.xml", para(BOOKMARK, run("second head")))})
    elif case == "a section names a header the base names nowhere":
        base_bytes = docx(para(run("one")) + section_break("two", "rIdHdr2"), headers=SECTION_HEADERS)
        edited_bytes = docx(para(run("one")) + section_break("two", "rIdHdr3"), headers=SECTION_HEADERS)
    elif case == "a block control comes":
        base_bytes = docx(para(run("one")) + para(run("z")))
        edited_bytes = docx(para(run("one")) + CONTROL.format(para(run("p1")) + para(run("p2"))) + para(run("z")))
    elif case == "a block control goes":
        base_bytes = docx(para(run("one")) + CONTROL.format(para(run("p1")) + para(run("p2"))) + para(run("z")))
        edited_bytes = docx(para(run("one")) + para(run("z")))
    elif case == "a block control holding a control goes":
        inner = CONTROL.format(para(run("p2"))).replace('w:val="t"', 'w:val="u"')
        base_bytes = docx(para(run("one")) + CONTROL.format(para(run("p1")) + inner + para(run("p3"))))
        edited_bytes = docx(para(run("one")) + para(run("added")))
    elif case in ("a control inside a control comes", "a control inside a control goes"):
        inner = CONTROL.format(para(run("p2"))).replace('w:val="t"', 'w:val="u"')
        with_inner = docx(para(run("one")) + CONTROL.format(para(run("p1")) + inner + para(run("p3"))))
        without = docx(para(run("one")) + CONTROL.format(para(run("p1")) + para(run("p3"))))
        base_bytes, edited_bytes = (without, with_inner) if case.endswith("comes") else (with_inner, without)
    elif case == "a block control moves":
        base_bytes = docx(para(run("one")) + CONTROL.format(para(run("p1"))) + para(run("a")) + para(run("b")))
        edited_bytes = docx(para(run("one")) + para(run("a")) + para(run("b")) + CONTROL.format(para(run("p1"))))
    elif case == "a smart tag inside a field":
        field = FIELD_HOLDING.format('<w:smartTag w:uri="u" w:element="e">' + run("s") + "</w:smartTag>")
        base_bytes = docx(para(run("one")) + para(BOOKMARK, field, run(" one two")))
        edited_bytes = docx(para(run("one")) + para(BOOKMARK, field, run(" one six")))
    elif case == "a cell comes to a row":
        base_bytes = docx(para(run("one")) + table(cell_row("a")) + para())
        edited_bytes = docx(para(run("one")) + table(cell_row("a", "b")) + para())
    else:
        edited_bytes = docx(para(run("one")) + para(run("two")), final_section=False)
    base = tavro.Document.from_bytes(base_bytes)
    edited = tavro.Document.from_bytes(edited_bytes)
    handles = (base.paragraphs[0], edited.paragraphs[0])
    before = (base.to_bytes(), edited.to_bytes())
    with pytest.raises(tavro.TavroError, match=f"^{re.escape(message)}$"):
        base.compare(edited, "Reviewer", timestamp)
    assert (base.to_bytes(), edited.to_bytes()) == before
    assert handles[0].text == "one"
    assert handles[1].text == edited.paragraphs[0].text


def test_arguments_are_checked_before_anything_is_serialized():
    doc = tavro.Document.from_bytes(PAIRS["insertion"][0])
    handle = doc.paragraphs[0]
    with pytest.raises(TypeError):
        doc.compare("not a document", "Reviewer", AT)
    with pytest.raises(TypeError):
        doc.compare(tavro.Document.from_bytes(PAIRS["insertion"][1]), "Reviewer", 20240501)
    with pytest.raises(TypeError):
        doc.compare(tavro.Document.from_bytes(PAIRS["insertion"][1]), None, AT)
    with pytest.raises(RuntimeError, match="Already mutably borrowed"):
        doc.compare(doc, "Reviewer", AT)
    assert handle.text == "one"


def test_the_date_is_written_as_given():
    base = tavro.Document.from_bytes(PAIRS["insertion"][0])
    base.compare(tavro.Document.from_bytes(PAIRS["insertion"][1]), "Reviewer", "2024-05-01T12:00:00.250+02:00")
    with zipfile.ZipFile(io.BytesIO(base.to_bytes())) as z:
        main = z.read("word/document.xml").decode()
    assert 'w:date="2024-05-01T12:00:00.250+02:00"' in main
    assert 'w:author="Reviewer"' in main


def test_the_edited_document_may_be_read_meanwhile():
    base = tavro.Document.from_bytes(PAIRS["deletion"][0])
    edited = tavro.Document.from_bytes(PAIRS["deletion"][1])
    errors = []

    def render():
        try:
            for _ in range(3):
                edited.to_pdf()
        except RuntimeError as e:  # a borrow error would show the shared borrow is wrong
            errors.append(e)

    thread = threading.Thread(target=render)
    thread.start()
    base.compare(edited, "Reviewer", AT)
    thread.join()
    assert errors == []


def _random_edit(doc, rng):
    count = len(doc.paragraphs)
    choice = rng.randrange(4)
    if choice == 0 or count == 0:
        doc.add_paragraph(f"added {rng.randrange(1000)}")
    elif choice == 1:
        paragraph = doc.paragraphs[rng.randrange(count)]
        if paragraph.runs:
            run = paragraph.runs[rng.randrange(len(paragraph.runs))]
            words = run.text.split()
            if words:
                words[rng.randrange(len(words))] = "changed"
            run.text = " ".join(words) or "filled"
    elif choice == 2:
        doc.remove_content(rng.randrange(count))
    else:
        paragraph = doc.paragraphs[rng.randrange(count)]
        if paragraph.runs:
            font = paragraph.runs[0].font
            font.bold = not font.bold


def _corpus_documents(limit):
    if not CORPUS.is_dir():
        return []
    found = sorted(CORPUS.glob("*.docx"))
    return found[:: max(1, len(found) // limit)][:limit]


@pytest.mark.parametrize("path", _corpus_documents(6), ids=lambda p: p.name)
def test_corpus_pairs_from_random_edit_scripts(path):
    base_bytes = path.read_bytes()
    try:
        base = tavro.Document.from_bytes(base_bytes)
        if base._resolve_revisions(False) or base._resolve_revisions(True):
            pytest.skip("the document carries tracked changes")
    except tavro.TavroError as e:
        pytest.skip(f"the document does not open: {e}")
    rng = random.Random(path.name)
    edited = tavro.Document.from_bytes(base_bytes)
    for _ in range(5):
        _random_edit(edited, rng)
    check_round_trip(base_bytes, edited.to_bytes())
