"""Table, Row and Cell handles: what the indices reach, cell text and paragraphs, and
the table and cell properties with their units and refusals."""

import re

import pytest

import tavro
from test_handles import main_part, open_body, p, sdt, stale_message, table


def grid(rows, cols, prefix="r"):
    return table(*[[p(f"{prefix}{r}{c}") for c in range(cols)] for r in range(rows)])


def test_tables_list_body_tables_and_those_in_controls_not_nested_ones():
    inner = table([p("nested")])
    doc = open_body(grid(1, 1, "a") + sdt(grid(1, 1, "b")) + table([p("x") + inner]))
    assert len(doc.tables) == 3
    assert [t.cell(0, 0).text for t in doc.tables] == ["a00", "b00", "x"]


@pytest.mark.parametrize("key, error, message", [
    (2, IndexError, "table index out of range"),
    ("x", TypeError, "table indices must be integers or slices"),
    (1.0, TypeError, "table indices must be integers or slices"),
    (2**70, TypeError, "table indices must be integers or slices"),
])
def test_table_index_errors(key, error, message):
    doc = open_body(grid(1, 1, "a") + grid(1, 1, "b"))
    with pytest.raises(error) as info:
        doc.tables[key]
    assert str(info.value) == message


def test_table_slices_and_negative_indices():
    doc = open_body(grid(1, 1, "a") + grid(1, 1, "b"))
    assert doc.tables[-1].cell(0, 0).text == "b00"
    backwards = doc.tables[::-1]
    assert type(backwards) is list
    assert [t.cell(0, 0).text for t in backwards] == ["b00", "a00"]
    assert doc.tables[5:2] == []
    with pytest.raises(ValueError):
        doc.tables[0].rows[::0]


@pytest.mark.parametrize("row, col, message", [
    (0, 5, "cell index out of range"),
    (9, 0, "row index out of range"),
    (-3, 0, "row index out of range"),
])
def test_table_cell_refusals(row, col, message):
    doc = open_body(grid(2, 3))
    with pytest.raises(IndexError) as info:
        doc.tables[0].cell(row, col)
    assert str(info.value) == message


def test_table_cell_counts_from_the_end():
    doc = open_body(grid(2, 3))
    assert doc.tables[0].cell(-1, -1).text == "r12"
    assert [c.text for c in doc.tables[0].rows[1].cells] == ["r10", "r11", "r12"]
    assert [len(r.cells) for r in doc.tables[0].rows] == [3, 3]


def test_a_spanning_cell_counts_once():
    doc = open_body('<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>' + p("wide") + "</w:tc><w:tc>"
                    + p("narrow") + "</w:tc></w:tr></w:tbl>")
    cells = doc.tables[0].rows[0].cells
    assert len(cells) == 2
    assert cells[1].text == "narrow"


def test_cell_text_joins_paragraphs_and_setting_it_replaces_the_first():
    doc = open_body(table([p("A") + p("B")]))
    assert doc.tables[0].cell(0, 0).text == "A\nB"
    doc.tables[0].cell(0, 0).text = "C"
    assert doc.tables[0].cell(0, 0).text == "C\nB"
    doc.tables[0].cell(0, 0).text = "x\ny\tz"
    cell = doc.tables[0].cell(0, 0)
    assert cell.text == "x\ny\tz\nB"
    assert len(cell.paragraphs) == 2
    assert len(cell.paragraphs[0].runs) == 1


@pytest.mark.parametrize("first, saved", [
    # The hyperlink went with the runs it held; it must not come back around the new text.
    ('<w:p><w:hyperlink w:anchor="x"><w:r><w:t>link</w:t></w:r></w:hyperlink><w:r><w:t>tail</w:t></w:r></w:p>',
     '<w:p><w:r><w:t>new</w:t></w:r></w:p>'),
    # A bookmark and a comment range that ended past the new run count stay whole.
    ('<w:p><w:bookmarkStart w:id="1" w:name="b"/><w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id="4"/>'
     '<w:r><w:t>b</w:t></w:r><w:commentRangeEnd w:id="4"/><w:bookmarkEnd w:id="1"/></w:p>',
     '<w:p><w:r><w:t>new</w:t></w:r><w:bookmarkStart w:id="1" w:name="b"/><w:commentRangeStart w:id="4"/>'
     '<w:commentRangeEnd w:id="4"/><w:bookmarkEnd w:id="1"/></w:p>'),
])
def test_setting_cell_text_keeps_no_child_of_the_old_runs_but_the_marks(first, saved):
    doc = open_body(table([first + p("B")]))
    doc.tables[0].cell(0, 0).text = "new"
    assert doc.tables[0].cell(0, 0).text == "new\nB"
    assert f"<w:tc>{saved}<w:p>" in re.sub(r">\s+<", "><", main_part(doc))


def test_setting_cell_text_leaves_every_bookmark_and_comment_whole_through_save():
    # Marks nested in a hyperlink, a content control and a tracked change, and the
    # comment's reference run, all stood in the replaced paragraph.
    ref = '<w:r><w:commentReference w:id="4"/></w:r>'
    first = ('<w:p><w:hyperlink w:anchor="x"><w:bookmarkStart w:id="1" w:name="b"/><w:r><w:t>l</w:t></w:r>'
             '</w:hyperlink><w:sdt><w:sdtContent><w:commentRangeStart w:id="4"/><w:r><w:t>c</w:t></w:r>'
             '</w:sdtContent></w:sdt><w:ins w:id="9" w:author="a"><w:r><w:t>i</w:t></w:r>'
             f'<w:bookmarkEnd w:id="1"/></w:ins><w:commentRangeEnd w:id="4"/>{ref}</w:p>')
    doc = open_body(table([first + p("B")]))
    doc.tables[0].cell(0, 0).text = "new"
    reopened = tavro.Document.from_bytes(doc.to_bytes())
    assert reopened.tables[0].cell(0, 0).text == "new\nB"
    xml = main_part(reopened)
    ids = lambda name: re.findall(rf'<w:{name} w:id="(\d+)"', xml)
    assert ids("bookmarkStart") == ids("bookmarkEnd") == ["1"]
    assert ids("commentRangeStart") == ids("commentRangeEnd") == ids("commentReference") == ["4"]


def test_cell_text_of_a_cell_holding_only_a_table():
    doc = open_body(table([table([p("nested")])]))
    cell = doc.tables[0].cell(0, 0)
    assert cell.text == ""
    cell.text = "top"
    assert doc.tables[0].cell(0, 0).text == "top"


def test_empty_cell_text_and_empty_added_paragraph():
    doc = open_body(table([p("A")]))
    doc.tables[0].cell(0, 0).text = ""
    cell = doc.tables[0].cell(0, 0)
    assert len(cell.paragraphs[0].runs) == 0
    added = cell.add_paragraph("")
    assert len(added.runs) == 0
    assert doc.tables[0].cell(0, 0).text == "\n"


def test_cell_add_paragraph_returns_a_current_handle():
    doc = open_body(table([sdt(p("a")) + p("b")]))
    cell = doc.tables[0].cell(0, 0)
    added = cell.add_paragraph("new")
    assert added.text == "new"
    assert doc.tables[0].cell(0, 0).paragraphs[-1].text == "new"
    added.add_run("!")
    assert doc.tables[0].cell(0, 0).paragraphs[2].text == "new!"
    with pytest.raises(tavro.StaleElementError) as info:
        cell.text
    assert str(info.value) == stale_message("cell", 0, 2, "Re-fetch it with row.cells[i].")


def test_a_loop_over_rows_setting_cell_text_goes_stale_at_its_second_step():
    doc = open_body(grid(3, 1))
    seen = 0
    with pytest.raises(tavro.StaleElementError) as info:
        for row in doc.tables[0].rows:
            row.cells[0].text = "x"
            seen += 1
    assert seen == 1
    assert str(info.value) == stale_message("row collection", 0, 1, "Re-fetch it with table.rows.")


def test_table_property_setters_keep_handles_current():
    doc = open_body(grid(1, 1))
    t = doc.tables[0]
    cell = t.cell(0, 0)
    t.style = "Grid"
    t.width = tavro.Length(1440 * 635)
    t.alignment = 1
    cell.width = 635
    cell.vertical_alignment = 1
    assert cell.text == "r00"
    assert t.style == "Grid"


def test_a_table_without_properties_reads_none_and_style_creates_them():
    doc = open_body(grid(1, 1))
    t = doc.tables[0]
    assert (t.style, t.width, t.alignment) == (None, None, None)
    t.style = ""
    assert t.style == ""
    t.style = "TableGrid"
    assert t.style == "TableGrid"
    assert '<w:tblStyle w:val="TableGrid"/>' in main_part(doc)


@pytest.mark.parametrize("value, twips, reads", [
    (tavro.Length(1440 * 635), 1440, 1440 * 635),
    (1000, 1, 635),
    (-635, -1, -635),
    (-1000, -1, -635),
])
def test_table_width_in_twips(value, twips, reads):
    doc = open_body(grid(1, 1))
    doc.tables[0].width = value
    assert doc.tables[0].width == tavro.Length(reads)
    assert f'w:w="{twips}" w:type="dxa"' in main_part(doc)


def test_widths_of_other_types_read_none_until_written():
    doc = open_body('<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/></w:tblPr><w:tr><w:tc>'
                    '<w:tcPr><w:tcW w:w="0" w:type="auto"/></w:tcPr>' + p("a") + "</w:tc></w:tr></w:tbl>")
    t = doc.tables[0]
    assert t.width is None
    assert t.cell(0, 0).width is None
    t.width = tavro.Length(635 * 100)
    t.cell(0, 0).width = tavro.Length(635 * 50)
    assert t.width == tavro.Length(635 * 100)
    assert t.cell(0, 0).width == tavro.Length(635 * 50)


def test_a_width_beyond_32_bit_twips_is_refused_before_any_change():
    doc = open_body(grid(1, 1))
    doc.tables[0].width = 635
    for target in (doc.tables[0], doc.tables[0].cell(0, 0)):
        with pytest.raises(OverflowError):
            target.width = 635 * (2**31)
    assert doc.tables[0].width == tavro.Length(635)
    assert doc.tables[0].cell(0, 0).width is None


@pytest.mark.parametrize("jc, reads", [("left", 0), ("start", 0), ("center", 1), ("right", 2), ("end", 2),
                                       ("both", None), ("distribute", None)])
def test_table_alignment_reads(jc, reads):
    doc = open_body(f'<w:tbl><w:tblPr><w:jc w:val="{jc}"/></w:tblPr><w:tr><w:tc>{p("a")}</w:tc></w:tr></w:tbl>')
    alignment = doc.tables[0].alignment
    assert alignment == (None if reads is None else tavro.WD_TABLE_ALIGNMENT(reads))


def test_table_and_cell_alignment_writes_and_refusals():
    doc = open_body(grid(1, 1))
    t = doc.tables[0]
    t.alignment = 2
    assert t.alignment == tavro.WD_TABLE_ALIGNMENT(2)
    assert '<w:jc w:val="right"/>' in main_part(doc)
    with pytest.raises(ValueError, match="^unsupported table alignment$"):
        t.alignment = 3
    assert t.alignment == tavro.WD_TABLE_ALIGNMENT(2)
    cell = t.cell(0, 0)
    assert cell.vertical_alignment is None
    cell.vertical_alignment = 3
    assert cell.vertical_alignment == tavro.WD_CELL_VERTICAL_ALIGNMENT(3)
    assert '<w:vAlign w:val="bottom"/>' in main_part(doc)
    with pytest.raises(ValueError, match="^unsupported cell vertical alignment$"):
        cell.vertical_alignment = 2
    with pytest.raises(TypeError):
        cell.vertical_alignment = None
    with pytest.raises(AttributeError, match="^property has no deleter$"):
        del t.style


def test_stale_check_comes_before_the_value_check():
    doc = open_body(grid(1, 1))
    t = doc.tables[0]
    doc.tables[0].cell(0, 0).text = "x"
    with pytest.raises(tavro.StaleElementError):
        t.alignment = 7
def test_the_table_collection_follows_removals():
    doc = open_body(grid(1, 1) + p("after"))
    tables = doc.tables
    assert doc.remove_content(0) is True
    assert len(tables) == 0
    with pytest.raises(IndexError, match="^table index out of range$"):
        tables[0]


def test_table_iteration_is_live():
    doc = open_body(grid(1, 1))
    seen = []
    for t in doc.tables:
        seen.append(t)
        if len(seen) == 1:
            doc.add_table(1, 1)
    assert len(seen) == 2
