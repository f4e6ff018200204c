"""python/tavro/enum.py against the module's own code tables.

Each enumeration's members must be exactly the codes the module accepts for its
property, and each must read back as the member that was set: a code added to or
dropped from either side fails here.
"""

import pytest

import tavro
from tavro import WD_ALIGN_PARAGRAPH, WD_CELL_VERTICAL_ALIGNMENT, WD_TABLE_ALIGNMENT, WD_UNDERLINE

CODES = range(-2, 16)


def paragraph_alignment(doc):
    return doc.add_paragraph("x"), "alignment"


def paragraph_format_alignment(doc):
    return doc.add_paragraph("x").paragraph_format, "alignment"


def table_alignment(doc):
    return doc.add_table(1, 1), "alignment"


def cell_vertical_alignment(doc):
    return doc.add_table(1, 1).cell(0, 0), "vertical_alignment"


def font_underline(doc):
    return doc.add_paragraph("x").runs[0].font, "underline"


def reads_as(enum, code):
    if enum is WD_UNDERLINE and code in (0, 1):
        return bool(code)  # no underline and a single one read as flags
    return enum(code)


@pytest.mark.parametrize("enum, target", [
    (WD_ALIGN_PARAGRAPH, paragraph_alignment),
    (WD_ALIGN_PARAGRAPH, paragraph_format_alignment),
    (WD_TABLE_ALIGNMENT, table_alignment),
    (WD_CELL_VERTICAL_ALIGNMENT, cell_vertical_alignment),
    (WD_UNDERLINE, font_underline),
], ids=["paragraph", "paragraph_format", "table", "cell", "underline"])
def test_members_are_the_codes_the_module_accepts(enum, target):
    members = {m.value for m in enum}
    accepted = set()
    for code in CODES:
        holder, name = target(tavro.Document())
        try:
            setattr(holder, name, code)
        except ValueError:
            continue
        accepted.add(code)
        assert getattr(holder, name) == reads_as(enum, code), code
        if code in members:
            assert type(getattr(holder, name)) is type(reads_as(enum, code))
    assert accepted == members
