"""The pure-Python side of the package: exceptions, Length, RGBColor, enumerations."""

import pytest

import tavro
from tavro import (WD_ALIGN_PARAGRAPH, WD_CELL_VERTICAL_ALIGNMENT, WD_TABLE_ALIGNMENT, WD_UNDERLINE, Cm, Emu,
                   Inches, Length, Mm, Pt, RGBColor, Twips)


@pytest.mark.parametrize("name", ["PackageError", "XmlError", "LayoutError", "StaleElementError"])
def test_exception_hierarchy(name):
    cls = getattr(tavro, name)
    assert issubclass(cls, tavro.TavroError) and issubclass(tavro.TavroError, Exception)
    error = cls("document has no main document part")
    assert error.args == ("document has no main document part",)
    assert str(error) == "document has no main document part"


def test_length_is_an_int_of_emu():
    length = Length(914400)
    assert isinstance(length, int) and length == 914400
    assert (length.emu, length.inches, length.pt, length.cm, length.mm, length.twips) == (
        914400, 1.0, 72.0, 2.54, 25.4, 1440)
    assert repr(length) == "Length(914400)"


@pytest.mark.parametrize("made, emu", [
    (Inches(1), 914400), (Inches(1.1), 1005840), (Cm(1), 360000), (Mm(2.5), 90000), (Pt(12), 152400),
    (Twips(1440), 914400), (Emu(7), 7)])
def test_length_constructors(made, emu):
    assert isinstance(made, Length) and int(made) == emu


def test_rgb_color():
    color = RGBColor.from_string("3C2F80")
    assert color == (0x3C, 0x2F, 0x80) and isinstance(color, tuple)
    assert str(color) == "3C2F80" and repr(color) == "RGBColor(0x3c, 0x2f, 0x80)"
    assert RGBColor.from_string("ff0000") == RGBColor(255, 0, 0)
    for bad in ("3C2F8", "GG0000", "#3C2F80", 0x3C2F80):
        with pytest.raises(ValueError):
            RGBColor.from_string(bad)
    for channels in ((256, 0, 0), (-1, 0, 0), (1.0, 0, 0)):
        with pytest.raises(ValueError):
            RGBColor(*channels)


@pytest.mark.parametrize("enum, values", [
    (WD_ALIGN_PARAGRAPH, {"LEFT": 0, "CENTER": 1, "RIGHT": 2, "JUSTIFY": 3}),
    (WD_TABLE_ALIGNMENT, {"LEFT": 0, "CENTER": 1, "RIGHT": 2}),
    (WD_CELL_VERTICAL_ALIGNMENT, {"TOP": 0, "CENTER": 1, "BOTTOM": 3}),
    (WD_UNDERLINE, {"NONE": 0, "SINGLE": 1, "WORDS": 2, "DOUBLE": 3, "DOTTED": 4, "THICK": 6, "DASH": 7,
                    "DOT_DASH": 9, "DOT_DOT_DASH": 10, "WAVY": 11}),
])
def test_enumerations_are_built_from_integers(enum, values):
    assert {m.name: m.value for m in enum} == values
    for value in values.values():
        assert enum(value) == value
    with pytest.raises(ValueError):
        enum(5)
