"""Tables on pages through Document.layout(): a generated table of exact geometry
(12 pt exact lines) whose header row repeats, and the corpus documents that hold
tables, whose page counts must not change from one layout to the next."""

import zipfile

import pytest

from tavro import _tavro as t

from docx_builder import package
from test_layout import LINE, TOP, paragraph, section


def table(rows, grid_twips=4000):
    return f'<w:tbl><w:tblGrid><w:gridCol w:w="{grid_twips}"/></w:tblGrid>{"".join(rows)}</w:tbl>'


def row(text, lines=1, header=False):
    trpr = "<w:trPr><w:tblHeader/></w:trPr>" if header else ""
    return f"<w:tr>{trpr}<w:tc>{paragraph(text, lines)}</w:tc></w:tr>"


def page_count(doc):
    pages = 0
    while doc.layout_page(pages) is not None:
        pages += 1
    return pages


@pytest.mark.parametrize(
    "rows, expected",
    [
        # A header row and 27 one-line rows: the header repeats, nine rows a page.
        ([row("h", header=True)] + [row(f"r{i}") for i in range(27)], [(1, 10), (2, 10), (3, 10)]),
        # A row of 25 lines is divided between three pages.
        ([row("long", 25)], [(1, 10), (2, 10), (3, 5)]),
    ],
    ids=["header row repeats", "a tall row divides"],
)
def test_generated_table_pages(rows, expected):
    doc = t.Document.from_bytes(package(table(rows) + section(10)))
    fragments = doc.layout()
    assert [(f.physical_page, round(f.bounds.height / LINE)) for f in fragments] == expected
    assert all(f.bounds.y == pytest.approx(TOP, abs=0.5) for f in fragments)
    assert page_count(doc) == len(expected)


def holds_table(path):
    try:
        with zipfile.ZipFile(path) as archive:
            return b"<w:tbl>" in archive.read("word/document.xml")
    except (KeyError, zipfile.BadZipFile):
        return False


def test_corpus_tables_lay_out_with_stable_page_counts(corpus_document):
    if not holds_table(corpus_document):
        pytest.skip("no table in the body")
    first = t.Document(str(corpus_document))
    pages = page_count(first)
    assert pages >= 1
    again = t.Document(str(corpus_document))
    assert page_count(again) == pages
    assert [(f.body_index, f.physical_page) for f in again.layout()] == [
        (f.body_index, f.physical_page) for f in first.layout()
    ]
