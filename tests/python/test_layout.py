"""Document.layout() and Document.layout_page(): the fragments of the body's items and
the pages of the layout-mode layout, on bodies of exact geometry (12 pt exact lines,
one-inch top and bottom margins, 1.25-inch side margins), and over the corpus."""

import re

import pytest

import tavro
from tavro import _tavro as t

from borrow_race import runtime_errors_while_writing, slow_to_write
from docx_builder import package

LINE = 12.0
TOP = 72.0
LEFT = 90.0


def paragraph(name, lines=1, ppr=""):
    runs = "<w:r><w:br/></w:r>".join(f"<w:r><w:t>{name}-{i}</w:t></w:r>" for i in range(1, lines + 1))
    return (f'<w:p><w:pPr>{ppr}<w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="exact"/>'
            f"</w:pPr>{runs}</w:p>")


def section(lines_per_page, extra=""):
    height = int((2 * TOP + lines_per_page * LINE) * 20)
    return (f'<w:sectPr>{extra}<w:pgSz w:w="12240" w:h="{height}"/><w:pgMar w:top="1440" w:right="1800" '
            'w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>')


def document(body):
    return t.Document.from_bytes(package(body))


def test_empty_body_has_one_letter_page():
    doc = t.Document()
    assert doc.layout() == ()
    assert doc.layout_page(0) == t.LayoutPage(page_number=1, displayed_page_number=1, width=612.0, height=792.0)
    assert doc.layout_page(1) is None


def test_fragments_follow_the_exact_geometry():
    doc = document(paragraph("a", 3) + paragraph("b", 2) + section(4))
    fragments = doc.layout()
    assert [(f.body_index, f.physical_page, f.displayed_page) for f in fragments] == [(0, 1, 1), (1, 2, 2)]
    first, second = fragments
    assert first.bounds.x == pytest.approx(LEFT, abs=0.5)
    assert first.bounds.y == pytest.approx(TOP, abs=0.5)
    assert first.bounds.width == pytest.approx(612 - 2 * LEFT, abs=0.5)
    assert first.bounds.height == pytest.approx(3 * LINE, abs=0.5)
    # Two lines do not fit under three on a four-line page, and a two-line paragraph
    # moves whole.
    assert second.bounds.y == pytest.approx(TOP, abs=0.5)
    page = doc.layout_page(1)
    assert (page.page_number, page.displayed_page_number) == (2, 2)
    assert page.height == pytest.approx(2 * TOP + 4 * LINE)
    assert doc.layout_page(2) is None


def test_a_split_paragraph_has_one_fragment_per_page():
    doc = document(paragraph("a", 6) + section(4))
    fragments = doc.layout()
    assert [(f.body_index, f.physical_page) for f in fragments] == [(0, 1), (0, 2)]
    # Widow control: four fit, but the last two lines go together.
    assert fragments[0].bounds.height == pytest.approx(4 * LINE, abs=0.5)
    assert fragments[1].bounds.height == pytest.approx(2 * LINE, abs=0.5)


def test_an_edit_drops_the_cached_layout():
    doc = document(paragraph("a") + section(4))
    assert doc.layout() == doc.layout()
    before = doc.layout()
    doc.add_paragraph("more")
    after = doc.layout()
    assert len(after) == len(before) + 1


def test_page_index_must_be_a_non_negative_integer():
    doc = t.Document()
    with pytest.raises(OverflowError):
        doc.layout_page(-1)
    with pytest.raises(TypeError):
        doc.layout_page("0")
    with pytest.raises(TypeError):
        doc.layout_page()


def test_layout_error_is_a_tavro_error():
    assert issubclass(tavro.LayoutError, Exception)


def test_every_corpus_document_lays_out(corpus_document):
    doc = t.Document(str(corpus_document))
    fragments = doc.layout()
    assert doc.layout_page(0) is not None
    pages = 0
    while doc.layout_page(pages) is not None:
        pages += 1
    assert all(1 <= f.physical_page <= pages for f in fragments)


def test_layout_fails_at_once_while_another_thread_writes_the_document():
    doc = slow_to_write(paragraph("a") + section(4))
    calls = {"layout": doc.layout, "layout_page": lambda: doc.layout_page(0)}
    failed = runtime_errors_while_writing(doc, calls)
    assert set(failed) == set(calls)
    assert all(message.startswith("Already mutably borrowed") for message in failed.values()), failed
    assert len(doc.layout()) == 1


@pytest.mark.parametrize("page_size, margins", [
    ('w:w="0" w:h="0"', 'w:top="0" w:right="0" w:bottom="0" w:left="0"'),
    ('w:w="12240" w:h="20"', 'w:top="1440" w:right="9000" w:bottom="1440" w:left="9000"'),
    ('w:w="-100" w:h="-100"', 'w:top="-5" w:right="0" w:bottom="0" w:left="0"'),
], ids=["zero page", "page shorter than its margins", "negative sizes"])
def test_degenerate_pages_put_each_line_on_a_page_of_its_own(page_size, margins):
    body = "".join(paragraph(f"p{i}") for i in range(200))
    doc = document(body + f"<w:sectPr><w:pgSz {page_size}/><w:pgMar {margins}/></w:sectPr>")
    fragments = doc.layout()
    # A page without width records no fragment of its text.
    assert [f.physical_page for f in fragments] in ([], list(range(1, 201)))
    assert doc.layout_page(199) is not None and doc.layout_page(200) is None


def test_deeply_nested_content_controls_lay_out():
    depth = 30  # the reader models 32 levels of controls
    body = "<w:sdt><w:sdtContent>" * depth + paragraph("deep") + "</w:sdtContent></w:sdt>" * depth
    doc = document(body + section(4))
    assert [(f.body_index, f.physical_page) for f in doc.layout()] == [(0, 1)]


# Text of pairs that Carlito kerns: kerned, it takes fewer lines of the same width
# (words a line holds are whole, so the text and sizes are such that one more fits).
KERNED_TEXT = " ".join(["AVAVAVAVAV"] * 1200)


def kerning_height(default_rpr, style_rpr, run_rpr):
    styles = (f'<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Carlito" w:hAnsi="Carlito"/>'
              f'<w:sz w:val="22"/>{default_rpr}</w:rPr></w:rPrDefault></w:docDefaults>'
              f'<w:style w:type="character" w:styleId="K"><w:name w:val="K"/><w:rPr>{style_rpr}</w:rPr></w:style>')
    body = (f'<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="exact"/></w:pPr>'
            f'<w:r><w:rPr><w:rStyle w:val="K"/>{run_rpr}</w:rPr><w:t>{KERNED_TEXT}</w:t></w:r></w:p>' + section(40))
    doc = t.Document.from_bytes(package(body, styles=styles))
    return sum(fragment.bounds.height for fragment in doc.layout())


# w:kern from the defaults, a character style or the run itself, the nearest winning;
# kerning applies at and above its size (the run is 11 pt: 22 half-points), and 0 or
# none leaves the text unkerned.
@pytest.mark.parametrize("default_rpr, style_rpr, run_rpr, kerned", [
    ("", "", "", False),
    ('<w:kern w:val="2"/>', "", "", True),
    ('<w:kern w:val="22"/>', "", "", True),
    ('<w:kern w:val="24"/>', "", "", False),
    ('<w:kern w:val="2"/>', '<w:kern w:val="0"/>', "", False),
    ('<w:kern w:val="2"/>', "", '<w:kern w:val="0"/>', False),
    ("", '<w:kern w:val="28"/>', '<w:sz w:val="30"/>', True),
    ("", '<w:kern w:val="2"/>', '<w:kern w:val="32"/>', False),
])
def test_kerning_follows_the_inherited_threshold(default_rpr, style_rpr, run_rpr, kerned):
    unkerned = kerning_height("", "", re.sub(r"<w:kern [^>]*/>", "", run_rpr))
    height = kerning_height(default_rpr, style_rpr, run_rpr)
    if kerned:
        assert height < unkerned
    else:
        assert height == unkerned
