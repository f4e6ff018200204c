"""Document.comments, add_comment, reply_to, resolve_comment and remove_comment: the
listing against the comments parts read with the standard library, and each edit
through a save and a reopen, with the saved package's parts, relationships, content
types and body marks checked from its XML."""

import io
import posixpath
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro
from docx_builder import package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
W15 = "http://schemas.microsoft.com/office/word/2012/wordml"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
OFFICE_DOCUMENT = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                   "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument")
COMMENTS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"
COMMENTS_EXTENDED = "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"
COMMENTS_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"
COMMENTS_EXTENDED_TYPE = "application/vnd.ms-word.commentsExtended+xml"


def w(name):
    return f"{{{W}}}{name}"


def position(body_index, run_index):
    return tavro.RunPosition(body_index=body_index, run_index=run_index)


def run_range(sb, sr, eb, er):
    return tavro.RunRange(start=position(sb, sr), end=position(eb, er))


class Package:
    """A saved package read with zipfile: its parts, the main part and its relationships."""

    def __init__(self, data):
        self.zip = zipfile.ZipFile(io.BytesIO(data))
        self.names = set(self.zip.namelist())
        main = next(r for r in self.relationships("_rels/.rels") if r["Type"] in OFFICE_DOCUMENT)
        self.main = main["Target"].lstrip("/")

    def xml(self, name):
        return ET.fromstring(self.zip.read(name))

    def relationships(self, rels_name):
        if rels_name not in self.names:
            return []
        return [r.attrib for r in self.xml(rels_name).findall(f"{{{PR}}}Relationship")]

    def main_relationships(self):
        directory, file = posixpath.split(self.main)
        return self.relationships(posixpath.join(directory, "_rels", file + ".rels"))

    def related_part(self, rel_type):
        """The part the first internal main-part relationship of the type leads to."""
        for r in self.main_relationships():
            if r["Type"] == rel_type and r.get("TargetMode", "Internal") == "Internal":
                target = r["Target"]
                if target.startswith("/"):
                    return target.lstrip("/")
                return posixpath.normpath(posixpath.join(posixpath.dirname(self.main), target))
        return None

    def overrides(self):
        return {o.get("PartName"): o.get("ContentType") for o in self.xml("[Content_Types].xml").findall(f"{{{CT}}}Override")}

    def body(self):
        return self.xml(self.main).find(w("body"))


def run_text(run):
    """The plain text of a w:r: text, deleted text, tabs and breaks."""
    out = []
    for child in run:
        if child.tag in (w("t"), w("delText")):
            out.append(child.text or "")
        elif child.tag == w("tab"):
            out.append("\t")
        elif child.tag == w("br"):
            out.append("\n")
    return "".join(out)


def paragraph_runs(node):
    """Runs directly in the paragraph, in its hyperlinks and simple fields, and in its
    inline content controls, in document order; tracked changes hold none of them."""
    for child in node:
        if child.tag == w("r"):
            yield child
        elif child.tag in (w("hyperlink"), w("fldSimple")):
            yield from paragraph_runs(child)
        elif child.tag == w("sdt") and child.find(w("sdtContent")) is not None:
            yield from paragraph_runs(child.find(w("sdtContent")))


def paragraph_text(paragraph):
    return "".join(run_text(r) for r in paragraph_runs(paragraph))


def extract_comments(pkg):
    """(id, author, initials, date, text, parent_id, resolved) of every comment, from
    the comments and commentsExtended parts as stored."""
    comments_name = pkg.related_part(COMMENTS)
    if comments_name is None or comments_name not in pkg.names:
        return []
    records = []
    for comment in pkg.xml(comments_name).findall(w("comment")):
        paragraphs = comment.findall(w("p"))
        first_id = paragraphs[0].get(f"{{{W14}}}paraId") if paragraphs else None
        records.append({
            "id": int(comment.get(w("id"))),
            "author": comment.get(w("author")),
            "initials": comment.get(w("initials")),
            "date": comment.get(w("date")),
            "text": "\n".join(paragraph_text(p) for p in paragraphs),
            "para_id": first_id,
        })
    entries = []
    extended_name = pkg.related_part(COMMENTS_EXTENDED)
    if extended_name is not None and extended_name in pkg.names:
        for entry in pkg.xml(extended_name).findall(f"{{{W15}}}commentEx"):
            entries.append((entry.get(f"{{{W15}}}paraId"), entry.get(f"{{{W15}}}paraIdParent"),
                            entry.get(f"{{{W15}}}done")))
    comment_of = {r["para_id"]: r["id"] for r in records if r["para_id"] is not None}
    first_entry = {}
    for para_id, parent, done in entries:
        first_entry.setdefault(para_id, (parent, done))
    out = []
    for r in records:
        parent, done = first_entry.get(r["para_id"], (None, None)) if r["para_id"] is not None else (None, None)
        out.append((r["id"], r["author"], r["initials"], r["date"], r["text"],
                    comment_of.get(parent) if parent is not None else None, done in ("1", "on", "true")))
    return out


def listed(doc):
    return [(c.id, c.author, c.initials, c.date, c.text, c.parent_id, c.resolved) for c in doc.comments]


def marks_in_body(pkg, comment_id):
    """The comment's marks in the saved body, in document order: "start", "end", "ref"."""
    kinds = {w("commentRangeStart"): "start", w("commentRangeEnd"): "end", w("commentReference"): "ref"}
    return [kinds[e.tag] for e in pkg.body().iter() if e.tag in kinds and e.get(w("id")) == str(comment_id)]


def first_paragraph_index(doc):
    """The first top-level body item that takes a comment range."""
    for index in range(200):
        try:
            doc.add_comment(run_range(index, 0, index, 0), author="probe", text="probe")
        except tavro.TavroError:
            continue
        return index
    pytest.skip("the body has no top-level paragraph")


def comment_documents():
    from conftest import corpus_documents
    return [d for d in corpus_documents() if "word/comments.xml" in zipfile.ZipFile(d).namelist()]


def reopened(doc):
    data = doc.to_bytes()
    return tavro.Document.from_bytes(data), Package(data)


# --- the listing against the stored parts ------------------------------------------


def test_comments_equal_the_stored_parts(corpus_document):
    data = corpus_document.read_bytes()
    expected = extract_comments(Package(data))
    assert listed(tavro.Document.from_bytes(data)) == expected


# --- edits on the corpus documents ------------------------------------------------------


@pytest.fixture(params=comment_documents() or [None], ids=lambda d: d.name if d else "no-corpus")
def commented_document(request, corpus_dir):
    if request.param is None:
        pytest.skip("no corpus document has a comments part")
    return request.param


def test_add_reply_resolve_remove_survive_save_and_reopen(corpus_document):
    doc = tavro.Document.from_bytes(corpus_document.read_bytes())
    before = listed(doc)
    index = first_paragraph_index(doc)  # leaves a probe comment, removed below
    probe = doc.comments[-1].id
    assert doc.remove_comment(probe)
    assert listed(doc) == before

    added = doc.add_comment(run_range(index, 0, index, 0), author="Ann", text="Added", initials="A")
    reply = doc.reply_to(added, author="Bo", text="Reply")
    assert doc.resolve_comment(reply)
    doc, pkg = reopened(doc)
    assert listed(doc) == extract_comments(pkg)
    by_id = {c.id: c for c in doc.comments}
    # The save may renumber the new ids: find them by their texts.
    new = next(c for c in doc.comments if c.text == "Added")
    answer = next(c for c in doc.comments if c.text == "Reply")
    assert (new.author, new.initials, new.resolved) == ("Ann", "A", True)
    assert answer.parent_id == new.id and not answer.resolved
    assert marks_in_body(pkg, new.id) == ["start", "end", "ref"]
    assert marks_in_body(pkg, answer.id) == []
    assert len(by_id) == len(before) + 2

    assert doc.resolve_comment(new.id, resolved=False)
    assert doc.remove_comment(new.id)
    doc, pkg = reopened(doc)
    assert listed(doc) == before == extract_comments(pkg)
    assert marks_in_body(pkg, new.id) == []


def test_removing_a_stored_comment_takes_its_marks_and_replies(commented_document):
    doc = tavro.Document.from_bytes(commented_document.read_bytes())
    if not doc.comments:
        pytest.skip("the comments part is empty")
    target = doc.comments[0]
    replies = {c.id for c in doc.comments if c.parent_id == target.id}
    assert doc.remove_comment(target.id)
    doc, pkg = reopened(doc)
    remaining = {c.id for c in doc.comments}
    assert target.id not in remaining and not (replies & remaining)
    assert marks_in_body(pkg, target.id) == []
    # A part read from the file stays, even when emptied.
    assert pkg.related_part(COMMENTS) in pkg.names


# --- the first comment of a document without comment parts --------------------------


def two_runs():
    return tavro.Document.from_bytes(package(
        body="<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"))


def test_first_comment_creates_both_parts_and_the_last_removal_takes_them():
    doc = two_runs()
    original = Package(doc.to_bytes())
    cid = doc.add_comment(run_range(0, 0, 0, 2), author="Ann", text="Check")
    assert cid == 0
    pkg = Package(doc.to_bytes())
    assert pkg.related_part(COMMENTS) == "word/comments.xml"
    assert pkg.related_part(COMMENTS_EXTENDED) == "word/commentsExtended.xml"
    assert {"word/comments.xml", "word/commentsExtended.xml"} <= pkg.names
    assert pkg.overrides()["/word/comments.xml"] == COMMENTS_TYPE
    assert pkg.overrides()["/word/commentsExtended.xml"] == COMMENTS_EXTENDED_TYPE
    paragraph = pkg.body().find(w("p"))
    assert [child.tag.split("}")[1] for child in paragraph] == ["commentRangeStart", "r", "r", "commentRangeEnd", "r"]
    assert paragraph[4][0].tag == w("commentReference") and paragraph[4][0].get(w("id")) == "0"
    assert extract_comments(pkg) == [(0, "Ann", None, None, "Check", None, False)]

    assert doc.remove_comment(cid)
    assert doc.comments == ()
    pkg = Package(doc.to_bytes())
    assert not {"word/comments.xml", "word/commentsExtended.xml"} & pkg.names
    assert pkg.related_part(COMMENTS) is None and pkg.related_part(COMMENTS_EXTENDED) is None
    assert pkg.overrides() == original.overrides()
    assert marks_in_body(pkg, cid) == []


def test_a_range_at_one_position_puts_both_markers_before_the_reference():
    doc = two_runs()
    cid = doc.add_comment(run_range(0, 1, 0, 1), author="A", text="t")
    pkg = Package(doc.to_bytes())
    assert marks_in_body(pkg, cid) == ["start", "end", "ref"]
    assert [child.tag.split("}")[1] for child in pkg.body().find(w("p"))] == [
        "r", "commentRangeStart", "commentRangeEnd", "r", "r"]


@pytest.mark.parametrize("call, message", [
    (lambda d: d.add_comment(run_range(2, 0, 1, 0), author="a", text="t"),
     "comment range start must not follow its end"),
    (lambda d: d.add_comment(run_range(1, 0, 1, 0), author="a", text="t"),
     "comment range start body index 1 is not a paragraph"),
    (lambda d: d.add_comment(run_range(0, 0, 5, 0), author="a", text="t"),
     "comment range end body index 5 is not a paragraph"),
    (lambda d: d.add_comment(run_range(0, 0, 0, 3), author="a", text="t"),
     "comment range end run index 3 exceeds paragraph run count 2"),
    (lambda d: d.reply_to(7, author="a", text="t"), "comment id 7 does not exist"),
])
def test_refused_edits_leave_the_document_and_its_revision(call, message):
    doc = two_runs()
    handle = doc.paragraphs[0]
    before = doc.to_bytes()
    with pytest.raises(tavro.TavroError) as info:
        call(doc)
    assert str(info.value) == message
    assert doc.to_bytes() == before
    assert handle.text == "ab"  # not stale


@pytest.mark.parametrize("call, name", [
    (lambda d: d.add_comment(run_range(0, 0, 0, 1), author="a", text="bad \x01"), "text"),
    (lambda d: d.add_comment(run_range(0, 0, 0, 1), author="\x01", text="t"), "author"),
    (lambda d: d.add_comment(run_range(0, 0, 0, 1), author="a", text="t", initials="A\x01"), "initials"),
    (lambda d: d.reply_to(d.comments[0].id, author="a", text="\x01"), "text"),
    (lambda d: d.reply_to(d.comments[0].id, author="\x01", text="t"), "author"),
])
def test_a_text_xml_cannot_carry_is_refused_like_every_stored_text(call, name):
    doc = two_runs()
    doc.add_comment(run_range(0, 0, 0, 1), author="a", text="first")
    before = doc.to_bytes()
    with pytest.raises(ValueError) as info:
        call(doc)
    assert str(info.value) == "text holds U+0001, a character XML 1.0 does not allow"
    assert info.value.__notes__ == [f"while processing '{name}'"]
    assert [c.text for c in doc.comments] == ["first"] and doc.to_bytes() == before


@pytest.mark.parametrize("start, end, removed, marks", [
    (1, 1, 1, ["start", "end", "ref"]),  # the whole anchor: kept where the paragraph stood
    (1, 2, 1, ["start", "end", "ref"]),  # a range that starts in the removed paragraph
    (0, 1, 1, ["start", "end", "ref"]),  # ... and one that ends in it
])
def test_removing_a_paragraph_keeps_the_comments_anchored_in_it(start, end, removed, marks):
    doc = tavro.Document.from_bytes(package(body="".join(f"<w:p><w:r><w:t>{t}</w:t></w:r></w:p>" for t in "abc")))
    cid = doc.add_comment(run_range(start, 0, end, 1), author="a", text="note")
    assert doc.remove_content(removed) is True
    doc, pkg = reopened(doc)
    assert [c.text for c in doc.comments] == ["note"]
    assert marks_in_body(pkg, cid) == marks
    assert [paragraph_text(q) for q in pkg.body().findall(w("p"))] == ["a", "c"]


def test_the_stories_see_comment_edits_before_a_save():
    doc = two_runs()
    first = doc.add_comment(run_range(0, 0, 0, 1), author="a", text="one")
    doc.reply_to(first, author="b", text="two")
    comments = [s for s in doc.stories if s.kind == "comment"]
    assert [(s.part_name, s.owner_index) for s in comments] == [("/word/comments.xml", 0), ("/word/comments.xml", 1)]
    assert [i.text for i in doc.story_items if i.story.kind == "comment"] == ["one", "two"]
    doc.remove_comment(first)
    assert [s for s in doc.stories if s.kind == "comment"] == []
    saved = tavro.Document.from_bytes(doc.to_bytes())
    assert [(s.kind, s.owner_index) for s in saved.stories] == [(s.kind, s.owner_index) for s in doc.stories]


def test_missing_ids_return_false_and_keep_handles():
    doc = two_runs()
    handle = doc.paragraphs[0]
    assert doc.resolve_comment(3) is False
    assert doc.remove_comment(3) is False
    assert handle.text == "ab"


def test_an_edit_makes_handles_stale():
    doc = two_runs()
    handle = doc.paragraphs[0]
    doc.add_comment(run_range(0, 0, 0, 0), author="a", text="t")
    with pytest.raises(tavro.StaleElementError):
        handle.text


def test_text_is_stored_and_read_back_unchanged():
    doc = two_runs()
    cid = doc.add_comment(run_range(0, 0, 0, 0), author="a", text="  two\nlines ")
    doc, _ = reopened(doc)
    (comment,) = doc.comments
    assert comment.text == "  two\nlines "
    assert comment.initials is None and comment.date is None and comment.id == cid


def test_resolving_a_reply_marks_the_root():
    doc = two_runs()
    root = doc.add_comment(run_range(0, 0, 0, 0), author="a", text="root")
    reply = doc.reply_to(root, author="b", text="reply")
    assert doc.resolve_comment(reply) is True
    doc, pkg = reopened(doc)
    resolved = {c.text: c.resolved for c in doc.comments}
    assert resolved == {"root": True, "reply": False}
    assert listed(doc) == extract_comments(pkg)


def test_integer_arguments_are_signed_32_bit():
    doc = two_runs()
    with pytest.raises(OverflowError) as info:
        doc.remove_comment(2**31)
    assert str(info.value) == "out of range integral type conversion attempted"
    assert info.value.__notes__ == ["while processing 'id'"]
    with pytest.raises(TypeError):
        doc.add_comment((0, 0), author="a", text="t")
