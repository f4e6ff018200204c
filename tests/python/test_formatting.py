"""Font and ParagraphFormat: what each property reads from the run's or paragraph's own
properties, what a setter writes (checked in the saved XML), and the values refused
before anything changes."""

import io
import math
import xml.etree.ElementTree as ET
import zipfile

import pytest

import tavro
from tavro import WD_ALIGN_PARAGRAPH, WD_UNDERLINE, Length, RGBColor

from docx_builder import W, package

RUN = '<w:p><w:r><w:t>text</w:t></w:r></w:p>'


def q(name):
    return f"{{{W}}}{name}"


def open_body(body=RUN):
    return tavro.Document.from_bytes(package(body))


def saved_paragraphs(doc):
    with zipfile.ZipFile(io.BytesIO(doc.to_bytes())) as archive:
        root = ET.fromstring(archive.read("word/document.xml"))
    return root.find(q("body")).findall(q("p"))


def saved_rpr(doc):
    return saved_paragraphs(doc)[0].find(q("r")).find(q("rPr"))


def saved_ppr(doc):
    return saved_paragraphs(doc)[0].find(q("pPr"))


def attrs(element):
    """The attributes of an element by local name."""
    return {name.split("}")[-1]: value for name, value in element.attrib.items()}


FONT_PROPERTIES = ["name", "size", "color", "bold", "italic", "underline", "strike"]
FORMAT_PROPERTIES = ["alignment", "space_before", "space_after", "left_indent", "right_indent",
                     "first_line_indent", "line_spacing", "keep_with_next", "keep_together",
                     "page_break_before", "widow_control"]


def test_a_run_without_properties_reads_none_and_clearing_creates_nothing():
    doc = open_body()
    font = doc.paragraphs[0].runs[0].font
    fmt = doc.paragraphs[0].paragraph_format
    for name in FONT_PROPERTIES:
        assert getattr(font, name) is None, name
        setattr(font, name, None)
    for name in FORMAT_PROPERTIES:
        assert getattr(fmt, name) is None, name
        setattr(fmt, name, None)
    assert saved_rpr(doc) is None
    assert saved_ppr(doc) is None

    font.bold = False
    rpr = saved_rpr(doc)
    assert attrs(rpr.find(q("b"))) == {"val": "false"}
    assert attrs(rpr.find(q("bCs"))) == {"val": "false"}
    assert font.bold is False


# (property, value set, value read back, {child: {attribute: value}} expected in w:rPr)
FONT_CASES = [
    ("size", 133350, Length(133350), {"sz": {"val": "21"}, "szCs": {"val": "21"}}),  # 10.5 pt
    ("size", 133349, Length(127000), {"sz": {"val": "20"}}),
    ("size", -5, Length(0), {"sz": {"val": "0"}}),
    ("size", True, Length(0), {"sz": {"val": "0"}}),  # a bool is the integer 1 (EMU)
    ("color", (255, 128, 0), RGBColor(255, 128, 0), {"color": {"val": "FF8000"}}),
    ("underline", False, False, {"u": {"val": "none"}}),
    ("underline", True, True, {"u": {"val": "single"}}),
    ("underline", 6, WD_UNDERLINE.THICK, {"u": {"val": "thick"}}),
    ("underline", WD_UNDERLINE.WAVY, WD_UNDERLINE.WAVY, {"u": {"val": "wave"}}),
    ("name", "Arial", "Arial",
     {"rFonts": {"ascii": "Arial", "hAnsi": "Arial", "eastAsia": "Arial", "cs": "Arial"}}),
    ("italic", True, True, {"i": {}, "iCs": {}}),
    ("strike", True, True, {"strike": {}}),
]


@pytest.mark.parametrize("prop, value, expected, xml", FONT_CASES)
def test_font_setters_write_the_model_fields(prop, value, expected, xml):
    doc = open_body()
    font = doc.paragraphs[0].runs[0].font
    setattr(font, prop, value)
    read = getattr(font, prop)
    assert read == expected and type(read) is type(expected)
    rpr = saved_rpr(doc)
    for child, attributes in xml.items():
        element = rpr.find(q(child))
        assert element is not None, child
        for key, val in attributes.items():
            assert attrs(element)[key] == val


@pytest.mark.parametrize("stored, prop, expected", [
    ('<w:color w:val="auto"/>', "color", None),
    ('<w:color w:val="AUTO"/>', "color", None),
    ('<w:color w:val="3C2F80"/>', "color", RGBColor(0x3C, 0x2F, 0x80)),
    ('<w:rFonts w:eastAsia="MS Mincho"/>', "name", None),
    ('<w:sz w:val="21"/>', "size", 133350),
    ('<w:u w:val="none"/>', "underline", False),
    ('<w:u w:val="dotDotDash"/>', "underline", WD_UNDERLINE.DOT_DOT_DASH),
    ('<w:b w:val="0"/>', "bold", False),
])
def test_font_reads_stored_values(stored, prop, expected):
    doc = open_body(f'<w:p><w:r><w:rPr>{stored}</w:rPr><w:t>x</w:t></w:r></w:p>')
    assert getattr(doc.paragraphs[0].runs[0].font, prop) == expected


@pytest.mark.parametrize("stored, prop, expected", [
    ('<w:jc w:val="distribute"/>', "alignment", WD_ALIGN_PARAGRAPH.JUSTIFY),
    ('<w:jc w:val="start"/>', "alignment", WD_ALIGN_PARAGRAPH.LEFT),
    ('<w:jc w:val="end"/>', "alignment", WD_ALIGN_PARAGRAPH.RIGHT),
    ('<w:spacing w:line="276" w:lineRule="auto"/>', "line_spacing", 1.15),
    ('<w:spacing w:line="240"/>', "line_spacing", 1.0),
    ('<w:spacing w:line="300" w:lineRule="atLeast"/>', "line_spacing", Length(190500)),
    ('<w:spacing w:line="300" w:lineRule="bogus"/>', "line_spacing", None),
    ('<w:ind w:firstLine="360" w:hanging="720"/>', "first_line_indent", Length(360 * 635)),
    ('<w:ind w:hanging="720"/>', "first_line_indent", Length(-457200)),
    ('<w:ind w:start="720"/>', "left_indent", None),
    ('<w:spacing w:before="-1"/>', "space_before", Length(-635)),
    ('<w:keepNext/>', "keep_with_next", True),
])
def test_paragraph_format_reads_stored_values(stored, prop, expected):
    doc = open_body(f'<w:p><w:pPr>{stored}</w:pPr><w:r><w:t>x</w:t></w:r></w:p>')
    read = getattr(doc.paragraphs[0].paragraph_format, prop)
    assert read == expected and type(read) is type(expected)


# (property, value set, value read back, {child: {attribute: value}} expected in w:pPr,
#  attributes that must be absent as (child, attribute))
FORMAT_CASES = [
    ("alignment", 3, WD_ALIGN_PARAGRAPH.JUSTIFY, {"jc": {"val": "both"}}, []),
    ("first_line_indent", -457200, -457200, {"ind": {"hanging": "720"}}, [("ind", "firstLine")]),
    ("first_line_indent", 634, 0, {"ind": {"firstLine": "0"}}, [("ind", "hanging")]),
    ("line_spacing", 1.5, 1.5, {"spacing": {"line": "360", "lineRule": "auto"}}, []),
    ("line_spacing", 152400, 152400, {"spacing": {"line": "240", "lineRule": "exact"}}, []),
    ("line_spacing", 2, 0, {"spacing": {"line": "0", "lineRule": "exact"}}, []),  # an int is a height
    ("space_before", 1, 0, {"spacing": {"before": "0"}}, []),
    ("space_after", -635, -635, {"spacing": {"after": "-1"}}, []),
    ("left_indent", 914400, 914400, {"ind": {"left": "1440"}}, []),
    ("right_indent", 635, 635, {"ind": {"right": "1"}}, []),
    ("keep_together", True, True, {"keepLines": {}}, []),
    ("page_break_before", False, False, {"pageBreakBefore": {"val": "false"}}, []),
    ("widow_control", True, True, {"widowControl": {}}, []),
]


@pytest.mark.parametrize("prop, value, expected, xml, absent", FORMAT_CASES)
def test_paragraph_format_setters_write_the_model_fields(prop, value, expected, xml, absent):
    doc = open_body('<w:p><w:pPr><w:ind w:firstLine="99" w:hanging="99"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>')
    fmt = doc.paragraphs[0].paragraph_format
    setattr(fmt, prop, value)
    assert getattr(fmt, prop) == expected
    ppr = saved_ppr(doc)
    for child, attributes in xml.items():
        element = ppr.find(q(child))
        assert element is not None, child
        for key, val in attributes.items():
            assert attrs(element).get(key) == val, (child, key)
    for child, key in absent:
        assert key not in attrs(ppr.find(q(child)))


TWIPS_OUT_OF_RANGE = (2**31) * 635  # EMU whose twips need 33 bits

# (class, property, value, exception, message or None, carries the "value" note)
REFUSED = [
    ("font", "size", 1.5, TypeError, None, True),
    ("font", "bold", 1, TypeError, None, True),
    ("font", "name", 5, TypeError, None, True),
    ("font", "name", "Ari\x01al", ValueError, "text holds U+0001, a character XML 1.0 does not allow", True),
    ("font", "color", (256, 0, 0), OverflowError, "out of range integral type conversion attempted", True),
    ("font", "color", [255, 0, 0], TypeError, None, True),
    ("font", "color", (1, 2), ValueError, "expected tuple of length 3, but got tuple of length 2", True),
    ("font", "color", (1, "2", 3), TypeError, None, True),
    ("font", "underline", 5, ValueError, "unsupported underline style", False),
    ("font", "underline", 12, ValueError, "unsupported underline style", False),
    ("font", "underline", -1, ValueError, "unsupported underline style", False),
    ("font", "underline", "single", TypeError, None, False),
    ("format", "alignment", 4, ValueError, "unsupported paragraph alignment", False),
    ("format", "alignment", 1.0, TypeError, None, True),
    ("format", "keep_with_next", "yes", TypeError, None, True),
    # Former bugs: lengths wrapped around in 32 bits, a huge indent becoming a negative one.
    ("format", "first_line_indent", TWIPS_OUT_OF_RANGE, OverflowError,
     "out of range integral type conversion attempted", True),
    ("format", "left_indent", -TWIPS_OUT_OF_RANGE - 635, OverflowError, None, True),
    ("format", "space_after", 10**30, OverflowError, None, True),
    ("format", "line_spacing", 10**15, OverflowError, None, False),
    ("format", "line_spacing", 1e10, OverflowError, None, False),
    ("format", "line_spacing", math.inf, ValueError, "line spacing must be a finite number", False),
    ("format", "line_spacing", math.nan, ValueError, "line spacing must be a finite number", False),
    ("format", "line_spacing", "1.5", TypeError, None, False),
]


@pytest.mark.parametrize("holder, prop, value, error, message, noted", REFUSED)
def test_refused_values_change_nothing(holder, prop, value, error, message, noted):
    body = ('<w:p><w:pPr><w:ind w:left="720" w:firstLine="10"/><w:spacing w:line="240"/></w:pPr>'
            '<w:r><w:rPr><w:color w:val="112233"/><w:u w:val="double"/></w:rPr><w:t>x</w:t></w:r></w:p>')
    doc = open_body(body)
    target = doc.paragraphs[0].runs[0].font if holder == "font" else doc.paragraphs[0].paragraph_format
    before = doc.to_bytes()
    with pytest.raises(error) as raised:
        setattr(target, prop, value)
    if message is not None:
        assert str(raised.value) == message
    notes = getattr(raised.value, "__notes__", [])
    assert ("while processing 'value'" in notes) == noted, notes
    assert doc.to_bytes() == before


def test_formatting_keeps_handles_valid_and_a_structural_edit_makes_them_stale():
    doc = open_body('<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>')
    paragraph = doc.paragraphs[0]
    second = paragraph.runs[1]
    font = paragraph.runs[0].font
    fmt = paragraph.paragraph_format
    font.size = 254000
    font.color = (0, 0, 255)
    fmt.alignment = 1
    fmt.left_indent = 635
    assert second.text == "b"
    assert second.font.size is None
    assert font.size == 254000 and fmt.left_indent == 635

    paragraph.add_run("c")
    with pytest.raises(tavro.StaleElementError) as raised:
        font.bold = True
    assert str(raised.value) == (
        "font handle was created at document revision 0, but the document is now at revision 1 "
        "(a structural change invalidated it). Re-fetch it with paragraph.runs[i].font.")
    with pytest.raises(tavro.StaleElementError, match="^paragraph format handle .*paragraph.paragraph_format.$"):
        fmt.alignment


def test_formatting_reaches_runs_in_table_cells():
    body = ('<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
            '<w:p><w:r><w:t>after</w:t></w:r></w:p>')
    doc = open_body(body)
    cell_paragraph = doc.tables[0].cell(0, 0).paragraphs[0]
    cell_paragraph.runs[0].font.bold = True
    cell_paragraph.paragraph_format.alignment = 2
    assert cell_paragraph.runs[0].font.bold is True
    assert doc.paragraphs[0].runs[0].font.bold is None
    assert cell_paragraph.paragraph_format.alignment == WD_ALIGN_PARAGRAPH.RIGHT


def test_properties_cannot_be_deleted():
    doc = open_body()
    with pytest.raises(AttributeError, match="property has no deleter"):
        del doc.paragraphs[0].runs[0].font.bold
    with pytest.raises(AttributeError, match="property has no deleter"):
        del doc.paragraphs[0].paragraph_format.line_spacing
