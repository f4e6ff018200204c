"""The sections and styles views: value records copied from the model."""

import pytest

import tavro
from docx_builder import package


def sections_of(body):
    return tavro.Document.from_bytes(package(body)).sections


def para_section(sect_pr):
    return f"<w:p><w:pPr><w:sectPr>{sect_pr}</w:sectPr></w:pPr></w:p>"


# (body, the fields to check of each section in order)
SECTION_CASES = [
    ("<w:p/>", []),
    (para_section('<w:pgSz w:w="100"/>') + para_section(""),
     [dict(ordinal=0, is_final=False, page_width=None, page_height=None),
      dict(ordinal=1, is_final=False)]),
    ('<w:p/><w:sectPr><w:pgSz w:w="12240" w:h="15840" w:orient="landscape"/></w:sectPr>',
     [dict(ordinal=0, is_final=True, page_width=7772400, page_height=10058400, orientation="landscape")]),
    ('<w:sectPr><w:pgMar w:top="1440" w:right="1440" w:bottom="1440"/></w:sectPr>',
     [dict(margin_top=None, margin_right=None, margin_bottom=None, margin_left=None)]),
    ('<w:sectPr><w:pgMar w:top="1440" w:right="720" w:bottom="-10" w:left="0" w:gutter="20" w:header="1"'
     ' w:footer="2"/></w:sectPr>',
     [dict(margin_top=914400, margin_right=457200, margin_bottom=-6350, margin_left=0, gutter=12700,
           header_distance=635, footer_distance=1270)]),
    ('<w:sectPr><w:pgMar w:header="1"/></w:sectPr>', [dict(header_distance=None, footer_distance=None)]),
    ('<w:sectPr><w:cols w:num="2"/></w:sectPr>', [dict(column_count=2, column_spacing=457200)]),
    ('<w:sectPr><w:cols/></w:sectPr>', [dict(column_count=1, column_spacing=457200)]),
    ('<w:sectPr><w:cols w:num="3" w:space="100"/></w:sectPr>', [dict(column_count=3, column_spacing=63500)]),
    ('<w:sectPr><w:cols w:num="2" w:equalWidth="0"/></w:sectPr>', [dict(column_count=None, column_spacing=None)]),
    ('<w:sectPr><w:cols w:num="2"><w:col w:w="100"/></w:cols></w:sectPr>',
     [dict(column_count=None, column_spacing=None)]),
    ('<w:sectPr/>', [dict(column_count=None, column_spacing=None, break_type=None, page_number_start=None,
                          different_first_page=None, orientation=None, gutter=None)]),
    ('<w:sectPr><w:type w:val="continuous"/><w:pgNumType w:start="5"/><w:titlePg/></w:sectPr>',
     [dict(break_type="continuous", page_number_start=5, different_first_page=True)]),
    ('<w:sectPr><w:titlePg w:val="0"/><w:pgNumType w:fmt="lowerRoman"/></w:sectPr>',
     [dict(different_first_page=False, page_number_start=None)]),
    # Sections inside tables or content controls are not sections of the body.
    ('<w:tbl><w:tr><w:tc>' + para_section("") + '</w:tc></w:tr></w:tbl><w:sectPr/>',
     [dict(ordinal=0, is_final=True)]),
]


@pytest.mark.parametrize("body, expected", SECTION_CASES)
def test_sections(body, expected):
    sections = sections_of(body)
    assert type(sections) is tuple
    assert len(sections) == len(expected)
    for section, fields in zip(sections, expected):
        assert type(section) is tavro.Section
        for name, value in fields.items():
            assert getattr(section, name) == value, name
        assert type(section.page_width) in (int, type(None))


def test_sections_are_copies_built_anew():
    doc = tavro.Document.from_bytes(package("<w:sectPr/>"))
    first, second = doc.sections, doc.sections
    assert first == second and first is not second and first[0] is not second[0]


def test_styles():
    styles = ('<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
              '<w:uiPriority w:val="0"/><w:qFormat/></w:style>'
              '<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:basedOn w:val="Normal"/>'
              '<w:link w:val="StrongPara"/><w:next w:val="Normal"/><w:uiPriority w:val="22"/><w:hidden w:val="0"/>'
              '<w:semiHidden/><w:unhideWhenUsed/><w:locked/><w:autoRedefine/></w:style>'
              '<w:style w:type="table" w:styleId="Grid"/><w:style w:type="numbering" w:styleId="List"/>')
    normal, strong, grid, numbering = tavro.Document.from_bytes(package(styles=styles)).styles
    assert normal == tavro.Style(style_id="Normal", name="Normal", based_on=None, style_type="paragraph",
                                 linked_style=None, next_style=None, priority=0, auto_redefine=None, hidden=None,
                                 semi_hidden=None, unhide_when_used=None, quick_format=True, locked=None,
                                 is_default=True)
    assert strong == tavro.Style(style_id="Strong", name="Strong", based_on="Normal", style_type="character",
                                 linked_style="StrongPara", next_style="Normal", priority=22, auto_redefine=True,
                                 hidden=False, semi_hidden=True, unhide_when_used=True, quick_format=None,
                                 locked=True, is_default=False)
    assert (grid.style_type, numbering.style_type) == ("table", "numbering")
