"""Document.add_paragraph, add_table and remove_content: what they add or remove, the
handles they give, the revision rules and the refusals that leave the document as it was."""

import io
import xml.etree.ElementTree as ET
import zipfile

import pytest

import docx_builder

W = "{%s}" % docx_builder.W


def body_of(doc):
    """The w:body element of the document as it would be saved now."""
    with zipfile.ZipFile(io.BytesIO(doc.to_bytes())) as archive:
        root = ET.fromstring(archive.read("word/document.xml"))
    return root.find(W + "body")


def open_body(body):
    import tavro
    return tavro.Document.from_bytes(docx_builder.package(body))


def notes(error):
    return getattr(error, "__notes__", [])


P_T_P = "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>"


def test_add_paragraph_gives_the_last_body_paragraph(blank_document):
    doc = blank_document
    before = len(doc.paragraphs)
    added = doc.add_paragraph(" lead")
    assert added.text == " lead"
    assert len(doc.paragraphs) == before + 1
    assert doc.paragraphs[-1].text == " lead"
    empty = doc.add_paragraph("")
    assert empty.text == ""
    # In the written body both come after every earlier item and before the final
    # section properties; the empty one holds no run, the other keeps its space.
    items = list(body_of(doc))
    assert [e.tag for e in items[-3:]] == [W + "p", W + "p", W + "sectPr"]
    spaced, bare = items[-3], items[-2]
    text = spaced.find(f"{W}r/{W}t")
    assert text.text == " lead"
    assert text.get("{http://www.w3.org/XML/1998/namespace}space") == "preserve"
    assert bare.find(W + "r") is None


@pytest.mark.parametrize("text, code", [("a\x01b", "U+0001"), ("\x0b", "U+000B"), ("x\ufffe", "U+FFFE"),
                                        ("\x00", "U+0000")])
def test_add_paragraph_refuses_text_xml_cannot_carry(blank_document, text, code):
    doc = blank_document
    kept = doc.add_paragraph("kept")
    saved = doc.to_bytes()
    with pytest.raises(ValueError) as info:
        doc.add_paragraph(text)
    assert str(info.value) == f"text holds {code}, a character XML 1.0 does not allow"
    assert notes(info.value) == ["while processing 'text'"]
    # Nothing changed: same bytes, and the handle made before is still current.
    assert doc.to_bytes() == saved
    assert kept.text == "kept"


def test_add_paragraph_argument_errors(blank_document):
    with pytest.raises(TypeError) as info:
        blank_document.add_paragraph(3)
    assert str(info.value) == "'int' object is not an instance of 'str'"
    assert notes(info.value) == ["while processing 'text'"]
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'text'"):
        blank_document.add_paragraph()


def test_add_table_shape(blank_document):
    import tavro
    table = blank_document.add_table(2, 3)
    assert len(table.rows) == 2
    assert len(table.rows[0].cells) == 3
    assert table.width == tavro.Length(9360 * 635)
    assert table.style is None and table.alignment is None
    for row in table.rows:
        for cell in row.cells:
            assert cell.text == ""
            assert cell.width is None
    written = body_of(blank_document).findall(W + "tbl")[-1]
    assert [c.get(W + "w") for c in written.find(W + "tblGrid")] == ["3120"] * 3
    assert written.find(f"{W}tblPr/{W}tblW").attrib == {W + "w": "9360", W + "type": "dxa"}


@pytest.mark.parametrize("rows, cols, width, grid", [
    (1, 7, 9359, ["1337"] * 7),  # the sum of truncated columns, not 9360
    (0, 0, 0, []),
    (3, 0, 0, []),
    (0, 2, 9360, ["4680"] * 2),
])
def test_add_table_widths(blank_document, rows, cols, width, grid):
    import tavro
    table = blank_document.add_table(rows, cols)
    assert table.width == tavro.Length(width * 635)
    assert len(table.rows) == rows
    written = body_of(blank_document).findall(W + "tbl")[-1]
    assert [c.get(W + "w") for c in written.find(W + "tblGrid")] == grid


@pytest.mark.parametrize("rows, cols, error, message, argument", [
    (-1, 2, OverflowError, None, "rows"),
    (1, -2, OverflowError, None, "cols"),
    (2**64, 1, OverflowError, None, "rows"),
    ("1", 1, TypeError, None, "rows"),
    # Word's own limits, refused before anything is built.
    (32768, 1, ValueError, "a table has at most 32767 rows, not 32768", "rows"),
    (1, 64, ValueError, "a table has at most 63 columns, not 64", "cols"),
    # Former bug: 2**31 columns wrapped the 32-bit width arithmetic.
    (1, 2**31, ValueError, "a table has at most 63 columns, not 2147483648", "cols"),
    (2**64 - 1, 2**64 - 1, ValueError, "a table has at most 32767 rows, not 18446744073709551615", "rows"),
])
def test_add_table_refusals_change_nothing(blank_document, rows, cols, error, message, argument):
    doc = blank_document
    earlier = doc.add_table(1, 1)
    saved = doc.to_bytes()
    with pytest.raises(error) as info:
        doc.add_table(rows, cols)
    if message is not None:
        assert str(info.value) == message
    assert notes(info.value) == [f"while processing '{argument}'"]
    assert doc.to_bytes() == saved
    assert len(earlier.rows) == 1  # still current: the revision did not move


def test_add_table_at_the_limits(blank_document):
    assert len(blank_document.add_table(32767, 1).rows) == 32767
    assert len(blank_document.add_table(1, 63).rows[0].cells) == 63


def test_add_table_makes_older_handles_stale_but_not_collections(blank_document):
    import tavro
    doc = blank_document
    first = doc.add_table(1, 1)
    tables = doc.tables
    second = doc.add_table(1, 2)
    with pytest.raises(tavro.StaleElementError):
        first.rows
    assert len(tables) == 2
    assert len(tables[-1].rows[0].cells) == 2
    assert len(second.rows[0].cells) == 2


def test_remove_content_by_body_item_index():
    doc = open_body(P_T_P)
    assert doc.remove_content(3) is False  # not below the three items: nothing raised
    assert doc.remove_content(1) is True
    assert len(doc.paragraphs) == 2
    assert len(doc.tables) == 0


def test_remove_content_out_of_range_keeps_handles_current():
    doc = open_body(P_T_P)
    paragraph = doc.paragraphs[0]
    assert doc.remove_content(5) is False
    assert paragraph.text == "a"
    assert doc.remove_content(0) is True
    import tavro
    with pytest.raises(tavro.StaleElementError):
        paragraph.text


def test_remove_content_takes_a_content_control_whole():
    doc = open_body("<w:sdt><w:sdtContent><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/></w:sdtContent></w:sdt>")
    assert len(doc.paragraphs) == 2
    assert doc.remove_content(0) is True
    assert len(doc.paragraphs) == 0
    assert body_of(doc).find(W + "sdt") is None


def _bookmark_ids(doc):
    body = body_of(doc)
    return (sorted(e.get(W + "id") for e in body.iter(W + "bookmarkStart")),
            sorted(e.get(W + "id") for e in body.iter(W + "bookmarkEnd")))


@pytest.mark.parametrize("body,index,ids,texts", [
    # The corpus shape (nested_sdt): a body-level start and end, the start removed.
    ('<w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/><w:p><w:r><w:t>a</w:t></w:r></w:p>', 0, ([], []), ["a"]),
    # A start in the removed paragraph stays where it stood, its end after it.
    ('<w:p><w:bookmarkStart w:id="3" w:name="k"/><w:r><w:t>a</w:t></w:r></w:p>'
     '<w:p><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id="3"/></w:p>', 0, (["3"], ["3"]), ["b"]),
    # The corpus shape (pageref): a body-level start whose end a paragraph holds.
    ('<w:bookmarkStart w:id="0" w:name="_Toc1"/><w:p><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id="0"/></w:p>', 0, ([], []), ["a"]),
])
def test_remove_content_never_leaves_half_a_bookmark(body, index, ids, texts):
    doc = open_body(body)
    assert doc.paragraphs[0].text  # the handles' index is built before the edit
    assert doc.remove_content(index) is True
    assert _bookmark_ids(doc) == ids
    # Markers that came or went beside the removed item leave the paragraphs in order.
    assert [p.text for p in doc.paragraphs] == texts


def test_remove_content_refuses_a_bookmark_start_whose_end_is_nested_in_a_paragraph():
    import tavro
    doc = open_body('<w:bookmarkStart w:id="0" w:name="t"/><w:p><w:hyperlink w:anchor="x"><w:r><w:t>a</w:t></w:r>'
                    '<w:bookmarkEnd w:id="0"/></w:hyperlink></w:p>')
    before = doc.to_bytes()
    with pytest.raises(tavro.TavroError, match="^cannot remove one end of a bookmark whose other end is nested in a paragraph$"):
        doc.remove_content(0)
    assert doc.to_bytes() == before


def test_remove_content_index_errors(blank_document):
    with pytest.raises(OverflowError) as info:
        blank_document.remove_content(-1)  # not counted from the end, unlike the collections
    assert notes(info.value) == ["while processing 'index'"]
    with pytest.raises(TypeError) as info:
        blank_document.remove_content(1.0)
    assert notes(info.value) == ["while processing 'index'"]


def revision_field(doc):
    """The address of the Document's revision counter inside the object, found as the
    one machine word that counts two structural edits (CPython only: the counter is not
    reachable from Python, and 2**64 edits are not a test)."""
    import ctypes
    import sys

    def words():
        raw = ctypes.string_at(id(doc), sys.getsizeof(doc))
        return [int.from_bytes(raw[i:i + 8], "little") for i in range(0, len(raw) - 7, 8)]

    seen = [words()]
    for _ in range(2):
        doc.add_paragraph("")
        seen.append(words())
    offsets = [i for i, (a, b, c) in enumerate(zip(*seen)) if (b - a, c - b) == (1, 1)]
    assert len(offsets) == 1, offsets
    return ctypes.c_uint64.from_address(id(doc) + 8 * offsets[0])


def test_an_edit_past_the_largest_revision_is_made_and_reports_the_overflow():
    doc = open_body("<w:p/>")
    revision = revision_field(doc)
    revision.value = 2**64 - 1
    count = len(doc.paragraphs)
    with pytest.raises(BaseException) as raised:  # the binding's internal error
        doc.add_paragraph("late")
    assert type(raised.value).__name__ == "InternalError"
    assert str(raised.value) == "document revision counter overflowed"
    # The edit came before the bump: the content changed, the revision did not.
    assert len(doc.paragraphs) == count + 1 and doc.paragraphs[-1].text == "late"
    assert revision.value == 2**64 - 1


CONTROL_AND_TABLES = ("<w:p><w:r><w:t>first</w:t></w:r></w:p>"
                      "<w:sdt><w:sdtContent><w:p><w:r><w:t>in control</w:t></w:r></w:p>"
                      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>control cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                      "</w:sdtContent></w:sdt>"
                      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                      "<w:p><w:r><w:t>last</w:t></w:r></w:p>")


def body_view(doc):
    return [p.text for p in doc.paragraphs], [t.rows[0].cells[0].text for t in doc.tables]


def test_appends_and_removals_keep_lookups_on_the_same_items():
    # Every step compares the edited document's lookups with those of a fresh copy of
    # it, whose body is indexed from scratch.
    import tavro
    doc = open_body(CONTROL_AND_TABLES)
    steps = [lambda: doc.add_paragraph("one"), lambda: doc.add_table(1, 1), lambda: doc.remove_content(1),
             lambda: doc.add_paragraph("two"), lambda: doc.remove_content(0), lambda: doc.remove_content(9),
             lambda: doc.remove_content(len(doc.paragraphs) + len(doc.tables) - 1), lambda: doc.add_paragraph("")]
    for step in steps:
        body_view(doc)
        step()
        assert body_view(doc) == body_view(tavro.Document.from_bytes(doc.to_bytes()))


def test_a_loop_of_appends_and_lookups_walks_the_body_a_bounded_number_of_times(blank_document):
    # The body index is carried over each append, and over each run added, instead of
    # being rebuilt: a rebuild per step would walk about count**2 / 2 items.
    import tavro
    doc = blank_document
    count = 2000
    walked = tavro._tavro.__test_body_index_items_walked()
    for i in range(count):
        added = doc.add_paragraph(str(i))
        added.add_run("!")
        assert doc.paragraphs[i // 2].text == str(i // 2) + "!"
        assert doc.paragraphs[i].text == str(i) + "!"
    assert doc.remove_content(count - 1) is True
    assert len(doc.paragraphs) == count - 1
    assert tavro._tavro.__test_body_index_items_walked() - walked <= 2
