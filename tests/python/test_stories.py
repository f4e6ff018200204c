"""The story views of Document: stories, story_items, header_footer_variants and
hyperlinks, on small built packages and across the corpus."""

import io
import posixpath
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro
from docx_builder import R, W, package

RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
HYPERLINK = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"
HEADER = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header"


def rels_xml(relationships):
    body = "".join(
        f'<Relationship Id="{i}" Type="{t}" Target="{target}"' + (f' TargetMode="{m}"' if m else "") + "/>"
        for i, t, target, m in relationships)
    return f'<Relationships xmlns="{RELS}">{body}</Relationships>'


def document_with(body, relationships=(), extra=()):
    """A document whose main part holds `body`, with the main part's relationships
    `relationships` (id, type, target, mode) and the parts of `extra` added."""
    replaced = {"word/_rels/document.xml.rels": rels_xml(relationships), **dict(extra)}
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package(body))) as source, zipfile.ZipFile(out, "w") as target:
        for name in source.namelist():
            if name not in replaced:
                target.writestr(name, source.read(name))
        for name, data in replaced.items():
            target.writestr(name, data)
    return tavro.Document.from_bytes(out.getvalue())


def stories(doc):
    return [(s.kind, s.part_name, s.owner_index) for s in doc.stories]


def items(doc):
    return [(i.story.kind, i.story.owner_index, i.index_path, i.kind, i.text) for i in doc.story_items]


def header_part(content):
    return f'<w:hdr xmlns:w="{W}" xmlns:r="{R}">{content}</w:hdr>'


def test_a_plain_body_is_one_story_with_its_blocks():
    doc = document_with('<w:p><w:r><w:t>one</w:t></w:r></w:p>'
                        '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
                        '<w:sectPr/>')
    assert stories(doc) == [("body", "/word/document.xml", 0), ("table_cell", "/word/document.xml", 0)]
    assert items(doc) == [
        ("body", 0, (0,), "paragraph", "one"),
        ("body", 0, (1,), "table", None),
        ("body", 0, (2,), "preserved_node", None),
        ("table_cell", 0, (0,), "paragraph", "cell"),
    ]


def test_fields_and_drawings_are_items_with_their_text():
    field = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>'
             '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r>'
             '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
    doc = document_with(f'<w:p>{field}</w:p><w:p><w:fldSimple w:instr="DATE"><w:r><w:t>today</w:t></w:r>'
                        '</w:fldSimple></w:p>')
    assert [(i.kind, i.text) for i in doc.story_items] == [
        ("paragraph", "3"), ("field", "3"), ("paragraph", "today"), ("field", "today")]


def test_header_footer_variants_list_six_per_section():
    sect = '<w:headerReference w:type="default" r:id="rIdH"/>'
    doc = document_with(f'<w:p><w:pPr><w:sectPr>{sect}</w:sectPr></w:pPr></w:p><w:sectPr/>',
                        [("rIdH", HEADER, "header1.xml", None)],
                        [("word/header1.xml", header_part("<w:p/>"))])
    variants = [(v.section_index, v.kind, v.variant, v.story and v.story.part_name, v.source_section, v.inherited)
                for v in doc.header_footer_variants]
    assert variants == [
        (0, "header", "default", "/word/header1.xml", 0, False),
        (0, "header", "first", None, None, False),
        (0, "header", "even", None, None, False),
        (0, "footer", "default", None, None, False),
        (0, "footer", "first", None, None, False),
        (0, "footer", "even", None, None, False),
        (1, "header", "default", "/word/header1.xml", 0, True),
        (1, "header", "first", None, None, False),
        (1, "header", "even", None, None, False),
        (1, "footer", "default", None, None, False),
        (1, "footer", "first", None, None, False),
        (1, "footer", "even", None, None, False),
    ]
    assert ("header", "/word/header1.xml", 0) in stories(doc)


def test_a_body_without_sections_has_no_variants():
    assert document_with("<w:p/>").header_footer_variants == ()


@pytest.mark.parametrize("body, expected", [
    ('<w:p><w:hyperlink w:anchor="_Top"><w:r><w:t>top</w:t></w:r></w:hyperlink>'
     '<w:hyperlink r:id="rIdL"><w:r><w:t>a</w:t></w:r><w:r><w:tab/><w:t>b</w:t></w:r></w:hyperlink></w:p>',
     [((0,), "top", None, "_Top", None), ((0,), "ab", "https://example.com/", None, "rIdL")]),
    ('<w:p><w:hyperlink r:id="rIdL"/><w:hyperlink r:id="rIdL"></w:hyperlink></w:p>',
     [((0,), "", "https://example.com/", None, "rIdL")]),
    # A control's link is found through the control, not through the blocks inside it.
    ('<w:p/><w:sdt><w:sdtContent><w:p><w:hyperlink w:anchor="x"><w:r><w:t>c</w:t></w:r></w:hyperlink></w:p>'
     '</w:sdtContent></w:sdt>',
     [((1,), "c", None, "x", None)]),
])
def test_hyperlinks(body, expected):
    doc = document_with(body, [("rIdL", HYPERLINK, "https://example.com/", "External")])
    assert [(h.index_path, h.text, h.url, h.anchor, h.relationship_id) for h in doc.hyperlinks] == expected
    assert all(h.story.kind == "body" for h in doc.hyperlinks)


def test_an_internal_hyperlink_relationship_fails_the_view():
    doc = document_with('<w:p><w:hyperlink r:id="rIdL"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>',
                        [("rIdL", HYPERLINK, "other.xml", "Internal")])
    with pytest.raises(tavro.TavroError, match="story relationship rIdL is not an external hyperlink"):
        doc.hyperlinks  # noqa: B018


# --- the corpus -------------------------------------------------------------------


def relationships_of(archive, part_name):
    directory, name = posixpath.split(part_name.lstrip("/"))
    rels_name = posixpath.join(directory, "_rels", name + ".rels")
    if rels_name not in archive.namelist():
        return {}
    root = ET.fromstring(archive.read(rels_name))
    return {r.get("Id"): r for r in root.findall(f"{{{RELS}}}Relationship")}


def test_corpus_views(corpus_document):
    doc = tavro.Document.open(str(corpus_document))
    links = doc.hyperlinks
    with zipfile.ZipFile(corpus_document) as archive:
        for link in links:
            assert len(link.index_path) == 1
            if link.relationship_id is None:
                assert link.url is None
                continue
            rel = relationships_of(archive, link.story.part_name)[link.relationship_id]
            assert rel.get("Type") == HYPERLINK and rel.get("TargetMode") == "External"
            assert link.url == rel.get("Target")
    sections = doc.sections
    variants = doc.header_footer_variants
    assert len(variants) == 6 * len(sections)
    order = [(k, v) for k in ("header", "footer") for v in ("default", "first", "even")]
    for n, section in enumerate(sections):
        six = variants[6 * n:6 * n + 6]
        assert [(v.kind, v.variant) for v in six] == order
        for v in six:
            assert v.section_index == section.ordinal
            assert (v.story is None) == (v.source_section is None)
            assert v.inherited == (v.source_section is not None and v.source_section != n)
            if v.story is not None:
                assert v.story.kind == v.kind and v.source_section <= n
    listed = doc.stories
    assert listed[0].kind == "body"
    assert len({(s.kind, s.part_name, s.owner_index) for s in listed}) == len(listed)
    for item in doc.story_items:
        assert len(item.index_path) == 1
