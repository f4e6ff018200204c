"""The value classes: keyword constructors, conversions by field kind, equality."""

import math

import pytest

from tavro import _tavro as t


def story(kind="body", part="/word/document.xml", owner=0):
    return t.Story(kind=kind, part_name=part, owner_index=owner)


def section(**changes):
    fields = dict(ordinal=0, is_final=True, orientation=None, page_width=None, page_height=None,
                  margin_top=None, margin_right=None, margin_bottom=None, margin_left=None, gutter=None,
                  column_count=None, column_spacing=None, page_number_start=None, header_distance=None,
                  footer_distance=None, different_first_page=None, break_type=None)
    fields.update(changes)
    return t.Section(**fields)


def style(**changes):
    fields = dict(style_id="Normal", name=None, based_on=None, style_type="paragraph", linked_style=None,
                  next_style=None, priority=None, auto_redefine=None, hidden=None, semi_hidden=None,
                  unhide_when_used=None, quick_format=None, locked=None, is_default=False)
    fields.update(changes)
    return t.Style(**fields)


def comment(**changes):
    fields = dict(id=7, author="Ann", initials=None, date=None, text="hello", parent_id=None, resolved=False)
    fields.update(changes)
    return t.Comment(**fields)


def box(x=1.0, y=2.0, width=3.0, height=4.0):
    return t.BoundingBox(x=x, y=y, width=width, height=height)


SIGNATURES = {
    "LayoutPage": "(*, page_number, displayed_page_number, width, height)",
    "BoundingBox": "(*, x, y, width, height)",
    "LayoutFragment": "(*, body_index, physical_page, displayed_page, bounds)",
    "RunPosition": "(*, body_index, run_index)",
    "RunRange": "(*, start, end)",
    "TocRebuildReport": "(*, entry_count, bookmark_count, diagnostic_count)",
    "ComparisonDiagnostic": "(*, location, message)",
    "Story": "(*, kind, part_name, owner_index)",
    "StoryItem": "(*, story, kind, index_path, text)",
    "Hyperlink": "(*, story, index_path, text, url, anchor, relationship_id)",
    "HeaderFooterVariant": "(*, section_index, kind, variant, story, source_section, inherited)",
    "Section": "(*, ordinal, is_final, orientation, page_width, page_height, margin_top, margin_right, "
               "margin_bottom, margin_left, gutter, column_count, column_spacing, page_number_start, "
               "header_distance, footer_distance, different_first_page, break_type)",
    "Style": "(*, style_id, name, based_on, style_type, linked_style, next_style, priority, auto_redefine, "
             "hidden, semi_hidden, unhide_when_used, quick_format, locked, is_default)",
    "Comment": "(*, id, author, initials, date, text, parent_id, resolved)",
}


@pytest.mark.parametrize("name", sorted(SIGNATURES))
def test_text_signature_and_doc(name):
    cls = getattr(t, name)
    assert cls.__text_signature__ == SIGNATURES[name]
    # The docstring is the signature alone, which the interpreter strips from __doc__.
    assert cls.__doc__ == ""


def test_fields_read_back_as_given():
    c = comment()
    assert (c.id, c.author, c.initials, c.date, c.text, c.parent_id, c.resolved) == (7, "Ann", None, None, "hello",
                                                                                    None, False)
    assert (box(1, 2, 3, 4).x, box(1, 2, 3, 4).height) == (1.0, 4.0)
    assert type(box(1, 2, 3, 4).x) is float
    item = t.StoryItem(story=story(), kind="paragraph", index_path=[0, 2], text=None)
    assert item.index_path == (0, 2) and item.text is None
    assert t.StoryItem(story=story(), kind="table", index_path=[], text="x").index_path == ()
    v = t.HeaderFooterVariant(section_index=1, kind="header", variant="default", story=None, source_section=None,
                              inherited=False)
    assert v.story is None and v.source_section is None
    assert style(priority=4294967295).priority == 4294967295
    assert section(page_width=-5, different_first_page=True).page_width == -5


def test_nested_values_are_copies():
    s = story()
    link = t.Hyperlink(story=s, index_path=(1,), text="", url=None, anchor="top", relationship_id=None)
    del s
    first, second = link.story, link.story
    assert first == second and first is not second
    assert first.part_name == "/word/document.xml"
    fragment = t.LayoutFragment(body_index=0, physical_page=1, displayed_page=1, bounds=box())
    assert fragment.bounds == box() and fragment.bounds is not fragment.bounds
    r = t.RunRange(start=t.RunPosition(body_index=3, run_index=0), end=t.RunPosition(body_index=1, run_index=0))
    assert r.start.body_index == 3  # the order is not checked here


def test_equality_is_field_by_field():
    a, b = t.RunPosition(body_index=0, run_index=0), t.RunPosition(body_index=0, run_index=0)
    assert a == b and not (a != b)
    assert comment(initials="") != comment(initials=None)
    assert (story() == 5) is False and (story() != 5) is True
    assert t.LayoutPage(page_number=1, displayed_page_number=2, width=3.0, height=4.0) != box(1.0, 2.0, 3.0, 4.0)
    nan = box(x=math.nan)
    assert not (nan == nan) and nan != nan
    assert box(x=-0.0) == box(x=0.0)


def test_no_ordering_no_hash_no_assignment():
    a = t.RunPosition(body_index=0, run_index=0)
    with pytest.raises(TypeError):
        a < a  # noqa: B015
    for value in (a, box(), comment(), story()):
        with pytest.raises(TypeError):
            hash(value)
    with pytest.raises(AttributeError):
        comment().text = "other"
    with pytest.raises(AttributeError):
        comment().anything = 1


# (constructor call, exception, message or None, note)
CONVERSION_ERRORS = [
    (lambda: t.RunPosition(body_index=-1, run_index=0), OverflowError, None, "body_index"),
    (lambda: style(priority=4294967296), OverflowError, "out of range integral type conversion attempted",
     "priority"),
    (lambda: style(priority=-1), OverflowError, "out of range integral type conversion attempted", "priority"),
    (lambda: comment(id=2147483648), OverflowError, "out of range integral type conversion attempted", "id"),
    (lambda: section(column_count=-1), OverflowError, "out of range integral type conversion attempted",
     "column_count"),
    (lambda: section(page_width=2 ** 63), OverflowError, None, "page_width"),
    (lambda: section(is_final=1), TypeError, "'int' object is not an instance of 'bool'", "is_final"),
    (lambda: t.StoryItem(story=story(), kind="paragraph", index_path="02", text=None), TypeError, None,
     "index_path"),
    (lambda: t.StoryItem(story=story(), kind="paragraph", index_path=5, text=None), TypeError, None,
     "index_path"),
    (lambda: t.StoryItem(story=story(), kind="paragraph", index_path=[-1], text=None), OverflowError, None,
     "index_path"),
    (lambda: t.LayoutFragment(body_index=0, physical_page=0, displayed_page=0, bounds=(1, 2, 3, 4)), TypeError,
     "'tuple' object is not an instance of 'BoundingBox'", "bounds"),
    (lambda: t.StoryItem(story=None, kind="p", index_path=[], text=None), TypeError,
     "'None' is not an instance of 'Story'", "story"),
    (lambda: story(kind=3), TypeError, "'int' object is not an instance of 'str'", "kind"),
    (lambda: comment(text=None), TypeError, "'None' is not an instance of 'str'", "text"),
    (lambda: box(x="1"), TypeError, None, "x"),
    (lambda: t.Story(kind="body", part_name="\ud800", owner_index=0), UnicodeEncodeError, None, "part_name"),
]


@pytest.mark.parametrize("call, error, message, note", CONVERSION_ERRORS)
def test_conversion_errors(call, error, message, note):
    with pytest.raises(error) as info:
        call()
    if message is not None:
        assert str(info.value) == message
    assert info.value.__notes__ == [f"while processing '{note}'"]


def test_first_failing_field_ends_the_call():
    with pytest.raises(OverflowError) as info:
        t.RunPosition(body_index=-1, run_index="not even an int")
    assert info.value.__notes__ == ["while processing 'body_index'"]


def test_index_objects_are_accepted():
    class Two:
        def __index__(self):
            return 2

    assert t.RunPosition(body_index=Two(), run_index=0).body_index == 2
    assert t.LayoutPage(page_number=0, displayed_page_number=0, width=Two(), height=1).width == 2.0
