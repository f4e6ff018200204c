"""Paragraph and Run handles, their collections and iterators: what an index reaches,
the live collections, and handles refused once a structural edit made them stale."""

import io
import zipfile

import pytest

import tavro
from docx_builder import package


def open_body(body):
    return tavro.Document.from_bytes(package(body=body))


def p(text, ppr=""):
    return f"<w:p>{ppr}<w:r><w:t xml:space=\"preserve\">{text}</w:t></w:r></w:p>"


def sdt(content):
    return f"<w:sdt><w:sdtContent>{content}</w:sdtContent></w:sdt>"


def table(*rows):
    return "<w:tbl>" + "".join("<w:tr>" + "".join(f"<w:tc>{c}</w:tc>" for c in row) + "</w:tr>" for row in rows) + "</w:tbl>"


def stale_message(kind, created, current, hint):
    return (f"{kind} handle was created at document revision {created}, but the document is now at revision "
            f"{current} (a structural change invalidated it). {hint}")


def main_part(doc):
    with zipfile.ZipFile(io.BytesIO(doc.to_bytes())) as archive:
        return archive.read("word/document.xml").decode()


# Two paragraphs, a table and a content control holding one paragraph.
MIXED_BODY = p("first") + p("second") + table([p("cell")]) + sdt(p("inside"))


def test_body_paragraphs_count_controls_in_place_and_skip_tables():
    doc = open_body(MIXED_BODY)
    assert len(doc.paragraphs) == 3
    assert [q.text for q in doc.paragraphs] == ["first", "second", "inside"]
    assert doc.paragraphs[-1].text == "inside"


@pytest.mark.parametrize("key, error, message", [
    (3, IndexError, "paragraph index out of range"),
    (-4, IndexError, "paragraph index out of range"),
    (1.0, TypeError, "paragraph indices must be integers or slices"),
    ("0", TypeError, "paragraph indices must be integers or slices"),
    (2**70, TypeError, "paragraph indices must be integers or slices"),
])
def test_paragraph_index_errors(key, error, message):
    doc = open_body(MIXED_BODY)
    with pytest.raises(error) as info:
        doc.paragraphs[key]
    assert str(info.value) == message


def test_paragraph_slices_are_lists_of_handles():
    doc = open_body(MIXED_BODY)
    backwards = doc.paragraphs[::-1]
    assert type(backwards) is list
    assert [q.text for q in backwards] == ["inside", "second", "first"]
    assert doc.paragraphs[0:0] == []
    assert [q.text for q in doc.paragraphs[-2:]] == ["second", "inside"]
    with pytest.raises(ValueError):
        doc.paragraphs[::0]


def test_handles_of_one_paragraph_are_distinct_objects():
    doc = open_body(p("a"))
    assert doc.paragraphs[0] != doc.paragraphs[0]


def test_run_text_holds_tabs_and_breaks_as_characters():
    doc = open_body('<w:p><w:r><w:t>a</w:t><w:tab/><w:br w:type="page"/><w:t>b</w:t></w:r></w:p>')
    assert doc.paragraphs[0].runs[0].text == "a\t\nb"
    assert doc.paragraphs[0].text == "a\t\nb"


def test_runs_of_inline_controls_are_text_but_not_runs():
    doc = open_body('<w:p><w:sdt><w:sdtContent><w:r><w:t>only</w:t></w:r></w:sdtContent></w:sdt></w:p>')
    paragraph = doc.paragraphs[0]
    assert paragraph.text == "only"
    assert len(paragraph.runs) == 0
    with pytest.raises(IndexError) as info:
        paragraph.runs[0]
    assert str(info.value) == "run index out of range"


def test_run_collection_indexing():
    doc = open_body("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>")
    runs = doc.paragraphs[0].runs
    assert [r.text for r in runs] == ["a", "b", "c"]
    assert runs[-3].text == "a"
    assert [r.text for r in runs[::2]] == ["a", "c"]
    with pytest.raises(IndexError, match="^run index out of range$"):
        runs[3]
    with pytest.raises(TypeError, match="^run indices must be integers or slices$"):
        runs["a"]


def test_add_run_makes_the_receiver_stale_and_the_new_run_current():
    doc = open_body(p("a"))
    paragraph = doc.paragraphs[0]
    old_run = paragraph.runs[0]
    run = paragraph.add_run("x")
    assert run.text == "x"
    with pytest.raises(tavro.StaleElementError) as info:
        paragraph.text
    assert str(info.value) == stale_message("paragraph", 0, 1, "Re-fetch it with doc.paragraphs[i].")
    assert info.value.args == (str(info.value),)
    with pytest.raises(tavro.StaleElementError) as info:
        old_run.text
    assert str(info.value) == stale_message("run", 0, 1, "Re-fetch it with paragraph.runs[i].")
    assert doc.paragraphs[0].runs[-1].text == "x"
    assert doc.paragraphs[0].text == "ax"


def test_add_run_with_the_empty_string():
    doc = open_body(p("a"))
    doc.paragraphs[0].add_run("")
    runs = doc.paragraphs[0].runs
    assert len(runs) == 2
    assert runs[1].text == ""


def test_add_run_refuses_a_non_string_naming_text():
    doc = open_body(p("a"))
    with pytest.raises(TypeError) as info:
        doc.paragraphs[0].add_run(5)
    assert "while processing 'text'" in getattr(info.value, "__notes__", [])


def test_run_text_set_keeps_handles_current():
    doc = open_body(p("a") + p("b"))
    other = doc.paragraphs[1]
    run = doc.paragraphs[0].runs[0]
    run.text = " a "
    assert run.text == " a "
    assert other.text == "b"
    assert 'xml:space="preserve"> a </w:t>' in main_part(doc)


@pytest.mark.parametrize("jc, value", [("left", 0), ("start", 0), ("center", 1), ("right", 2), ("end", 2),
                                       ("both", 3), ("distribute", 3)])
def test_paragraph_alignment_reads(jc, value):
    doc = open_body(p("a", f'<w:pPr><w:jc w:val="{jc}"/></w:pPr>'))
    alignment = doc.paragraphs[0].alignment
    assert alignment == tavro.WD_ALIGN_PARAGRAPH(value)
    assert isinstance(alignment, tavro.WD_ALIGN_PARAGRAPH)


def test_paragraph_alignment_writes():
    doc = open_body(p("a", '<w:pPr><w:jc w:val="distribute"/></w:pPr>') + p("b"))
    first, second = doc.paragraphs[0], doc.paragraphs[1]
    assert second.alignment is None
    first.alignment = first.alignment
    assert '<w:jc w:val="both"/>' in main_part(doc)
    second.alignment = 1
    assert second.alignment == tavro.WD_ALIGN_PARAGRAPH(1)
    second.alignment = None
    assert second.alignment is None
    # Nothing went stale.
    assert first.text == "a"


@pytest.mark.parametrize("value, error, message", [
    (4, ValueError, "unsupported paragraph alignment"),
    (-1, ValueError, "unsupported paragraph alignment"),
    ("x", TypeError, None),
])
def test_paragraph_alignment_refusals(value, error, message):
    doc = open_body(p("a", '<w:pPr><w:jc w:val="center"/></w:pPr>'))
    paragraph = doc.paragraphs[0]
    with pytest.raises(error) as info:
        paragraph.alignment = value
    if message is not None:
        assert str(info.value) == message
    else:
        assert "while processing 'value'" in getattr(info.value, "__notes__", [])
    assert paragraph.alignment == tavro.WD_ALIGN_PARAGRAPH(1)


def test_stale_check_comes_before_the_alignment_range():
    doc = open_body(p("a"))
    paragraph = doc.paragraphs[0]
    doc.paragraphs[0].add_run("x")
    with pytest.raises(tavro.StaleElementError):
        paragraph.alignment = 9


def test_run_iteration_goes_stale_after_a_structural_edit():
    doc = open_body(p("a"))
    paragraph = doc.paragraphs[0]
    with pytest.raises(tavro.StaleElementError) as info:
        for _ in paragraph.runs:
            paragraph.add_run("y")
            paragraph = doc.paragraphs[0]
    assert str(info.value) == stale_message("run collection", 0, 1, "Re-fetch it with paragraph.runs.")


def test_paragraph_iteration_is_live_and_never_stale():
    doc = open_body(p("a"))
    iterator = iter(doc.paragraphs)
    assert iter(iterator) is iterator
    first = next(iterator)
    first.add_run("b")  # a structural edit: handles go stale, the iterator does not
    with pytest.raises(StopIteration):
        next(iterator)
    doc.add_paragraph("c")
    # An ended iterator goes on once the body has grown.
    assert next(iterator).text == "c"


@pytest.mark.parametrize("make, kind, hint", [
    (lambda d: d.paragraphs[0], "paragraph", "Re-fetch it with doc.paragraphs[i]."),
    (lambda d: d.paragraphs[0].runs[0], "run", "Re-fetch it with paragraph.runs[i]."),
    (lambda d: d.paragraphs[0].runs, "run collection", "Re-fetch it with paragraph.runs."),
    (lambda d: d.tables[0], "table", "Re-fetch it with doc.tables[i]."),
    (lambda d: d.tables[0].rows, "row collection", "Re-fetch it with table.rows."),
    (lambda d: d.tables[0].rows[0], "row", "Re-fetch it with table.rows[i]."),
    (lambda d: d.tables[0].rows[0].cells, "cell collection", "Re-fetch it with row.cells."),
    (lambda d: d.tables[0].cell(0, 0), "cell", "Re-fetch it with row.cells[i]."),
    (lambda d: d.tables[0].cell(0, 0).paragraphs, "cell paragraph collection", "Re-fetch it with cell.paragraphs."),
    (lambda d: d.tables[0].cell(1, 2).paragraphs[0], "paragraph",
     "Re-fetch it with doc.tables[0].rows[1].cells[2].paragraphs[0]."),
])
def test_stale_kind_words_and_hints(make, kind, hint):
    doc = open_body(p("a") + table([p("x"), p("y"), p("z")], [p("u"), p("v"), p("w")]))
    held = make(doc)
    doc.paragraphs[0].add_run("edit")
    uses = {
        "paragraph": lambda h: h.text,
        "run": lambda h: h.text,
        "run collection": len,
        "table": lambda h: h.style,
        "row collection": len,
        "row": lambda h: h.cells,
        "cell collection": len,
        "cell": lambda h: h.text,
        "cell paragraph collection": iter,
    }
    with pytest.raises(tavro.StaleElementError) as info:
        uses[kind](held)
    assert str(info.value) == stale_message(kind, 0, 1, hint)


def test_cell_paragraphs_count_block_controls_in_place():
    doc = open_body(table([sdt(p("a") + p("b")) + p("c")]))
    cell = doc.tables[0].cell(0, 0)
    assert len(cell.paragraphs) == 3
    assert [q.text for q in cell.paragraphs] == ["a", "b", "c"]
    plain = cell.paragraphs[2]
    assert plain.text == "c"
    plain.add_run("!")
    assert doc.tables[0].cell(0, 0).paragraphs[2].text == "c!"
    assert doc.tables[0].cell(0, 0).text == "a\nb\nc!"


FORBIDDEN = "text holds U+0001, a character XML 1.0 does not allow"


@pytest.mark.parametrize("edit, name", [
    (lambda d: setattr(d.paragraphs[0].runs[0], "text", "a\x01"), "text"),
    (lambda d: d.paragraphs[0].add_run("\x01"), "text"),
    (lambda d: setattr(d.tables[0].cell(0, 0), "text", "\x01"), "value"),
    (lambda d: d.tables[0].cell(0, 0).add_paragraph("b\x01"), "text"),
    (lambda d: setattr(d.tables[0], "style", "S\x01"), "value"),
])
def test_text_xml_cannot_carry_is_refused_before_anything_changes(edit, name):
    doc = open_body(p("a") + table([p("c")]))
    before = doc.to_bytes()
    with pytest.raises(ValueError) as info:
        edit(doc)
    assert str(info.value) == FORBIDDEN
    assert f"while processing '{name}'" in getattr(info.value, "__notes__", [])
    assert doc.to_bytes() == before
    assert doc.paragraphs[0].text == "a"


def test_a_handle_keeps_its_document_alive():
    import gc
    run = open_body(p("kept")).paragraphs[0].runs[0]
    iterator = iter(open_body(p("also")).paragraphs)
    gc.collect()
    assert run.text == "kept"
    assert next(iterator).text == "also"


def test_body_lists_follow_every_structural_edit():
    # The cells of a table inside a content control belong to the body's paragraphs.
    doc = open_body(p("a") + sdt(table([p("x")])) + p("b"))
    paragraphs, tables = doc.paragraphs, doc.tables
    assert [q.text for q in paragraphs] == ["a", "x", "b"]
    doc.tables[0].cell(0, 0).add_paragraph("y")
    assert [q.text for q in paragraphs] == ["a", "x", "y", "b"]
    doc.tables[0].cell(0, 0).text = "z"
    assert [q.text for q in paragraphs] == ["a", "z", "y", "b"]
    doc.add_table(1, 1)
    doc.add_paragraph("c")
    assert [q.text for q in paragraphs] == ["a", "z", "y", "b", "c"]
    assert len(tables) == 2
    assert doc.remove_content(1) is True
    assert [q.text for q in paragraphs] == ["a", "b", "c"]
    assert len(tables) == 1
