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
     [((0,), "top", None, "_Top", None), ((0,), "a\tb", "https://example.com/", None, "rIdL")]),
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


def key(story):
    return story.kind, story.part_name, story.owner_index


def test_corpus_views(corpus_document):
    doc = tavro.Document.open(str(corpus_document))
    links = doc.hyperlinks
    paths = {}  # story -> the index paths of its items
    for item in doc.story_items:
        paths.setdefault(key(item.story), []).append(item.index_path)
    for story_paths in paths.values():
        # The blocks are numbered in order, and every deeper item names its holder.
        assert [p for p in story_paths if len(p) == 1] == [(n,) for n in range(sum(len(p) == 1 for p in story_paths))]
        assert all(p[:-1] in story_paths for p in story_paths if len(p) > 1)
    with zipfile.ZipFile(corpus_document) as archive:
        for link in links:
            assert link.index_path in paths[key(link.story)]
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


# --- one text for every view --------------------------------------------------------

COMMENTS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"
A = 'w:author="a" w:date="2024-01-01T00:00:00Z"'
# A paragraph with an insertion, a deletion, a move (from and to), a tab and a break,
# read in its accepted form: what is inserted or moved to stays, what is deleted or
# moved from goes.
TRACKED = (f'<w:r><w:t>Chapter</w:t><w:tab/><w:t>18.33</w:t></w:r>'
           f'<w:ins w:id="1" {A}><w:r><w:t> new</w:t></w:r></w:ins>'
           f'<w:del w:id="2" {A}><w:r><w:delText> old</w:delText></w:r></w:del>'
           f'<w:moveFrom w:id="3" {A}><w:r><w:t> moved</w:t></w:r></w:moveFrom>'
           f'<w:r><w:br/><w:t>ACCESSORY</w:t></w:r>'
           f'<w:moveTo w:id="4" {A}><w:r><w:t> moved</w:t></w:r></w:moveTo>')
ACCEPTED = "Chapter\t18.33 new\nACCESSORY moved"


def test_every_text_view_gives_the_accepted_reading():
    body = (f'<w:p>{TRACKED}</w:p>'
            f'<w:tbl><w:tr><w:tc><w:p>{TRACKED}</w:p></w:tc></w:tr></w:tbl>'
            f'<w:p><w:sdt><w:sdtContent>{TRACKED}</w:sdtContent></w:sdt></w:p>'
            f'<w:p><w:hyperlink w:anchor="x">{TRACKED}</w:hyperlink></w:p>')
    comments = f'<w:comments xmlns:w="{W}"><w:comment w:id="0" {A}><w:p>{TRACKED}</w:p></w:comment></w:comments>'
    doc = document_with(body, [("rIdC", COMMENTS, "comments.xml", None)], [("word/comments.xml", comments)])
    assert [p.text for p in doc.paragraphs] == [ACCEPTED] * 3
    assert [r.text for r in doc.paragraphs[0].runs] == ["Chapter\t18.33", "\nACCESSORY"]
    assert doc.tables[0].cell(0, 0).text == ACCEPTED
    assert [(i.story.kind, i.index_path, i.kind, i.text) for i in doc.story_items] == [
        ("body", (0,), "paragraph", ACCEPTED),
        ("body", (1,), "table", None),
        ("body", (2,), "paragraph", ACCEPTED),
        ("body", (2, 0), "content_control", ACCEPTED),
        ("body", (3,), "paragraph", ACCEPTED),
        ("table_cell", (0,), "paragraph", ACCEPTED),
        ("comment", (0,), "paragraph", ACCEPTED),
    ]
    assert [h.text for h in doc.hyperlinks] == [ACCEPTED]
    assert [c.text for c in doc.comments] == [ACCEPTED]


def test_items_inside_a_block_are_numbered_under_it():
    sdt = '<w:sdt><w:sdtContent><w:r><w:t>inline</w:t></w:r></w:sdtContent></w:sdt>'
    field = '<w:fldSimple w:instr="DATE"><w:r><w:t>today</w:t></w:r></w:fldSimple>'
    doc = document_with(f'<w:p><w:r><w:t>a</w:t></w:r>{sdt}</w:p><w:p>{field}<w:sdt><w:sdtContent>{sdt}'
                        '</w:sdtContent></w:sdt></w:p>'
                        '<w:p><w:sdt><w:sdtContent><w:hyperlink w:anchor="x"><w:r><w:t>l</w:t></w:r></w:hyperlink>'
                        '</w:sdtContent></w:sdt><w:hyperlink w:anchor="y"><w:r><w:t>m</w:t></w:r></w:hyperlink></w:p>')
    assert [(i.index_path, i.kind, i.text) for i in doc.story_items] == [
        ((0,), "paragraph", "ainline"),
        ((0, 0), "content_control", "inline"),
        ((1,), "paragraph", "todayinline"),
        ((1, 0), "field", "today"),
        ((1, 1), "content_control", "inline"),
        ((1, 1, 0), "content_control", "inline"),
        ((2,), "paragraph", "m"),
        ((2, 0), "content_control", None),  # its link is kept as XML by the control's reader
    ]
    assert [(h.index_path, h.text) for h in doc.hyperlinks] == [((2,), "m")]
