"""Members whose subsystems are not built yet: each is registered with its signature and
raises NotImplementedError naming itself once its arguments have been matched."""

import pytest

from tavro import _tavro as t


def range_value():
    start = t.RunPosition(body_index=0, run_index=0)
    return t.RunRange(start=start, end=start)


# (member as named in the error, call on a blank document)
UNAVAILABLE = [
    ("Document.to_pdf()", lambda d: d.to_pdf()),
    ("Document.render_page_to_png()", lambda d: d.render_page_to_png(0)),
    ("Document.render_all_pages()", lambda d: d.render_all_pages()),
    ("Document.render_pages()", lambda d: d.render_pages(format="tiff")),
    ("Document.compare()", lambda d: d.compare(t.Document(), "me", "2024-01-01T00:00:00Z")),
    ("Document.add_comment()", lambda d: d.add_comment(range_value(), author="a", text="b")),
    ("Document.reply_to()", lambda d: d.reply_to(1, author="a", text="b")),
    ("Document.resolve_comment()", lambda d: d.resolve_comment(1)),
    ("Document.remove_comment()", lambda d: d.remove_comment(1)),
    ("Document.layout()", lambda d: d.layout()),
    ("Document.layout_page()", lambda d: d.layout_page(0)),
    ("Document.rebuild_toc()", lambda d: d.rebuild_toc()),
    ("Document.comments", lambda d: d.comments),
    ("Document.stories", lambda d: d.stories),
    ("Document.story_items", lambda d: d.story_items),
    ("Document.header_footer_variants", lambda d: d.header_footer_variants),
    ("Document.hyperlinks", lambda d: d.hyperlinks),
]


@pytest.mark.parametrize("member, call", UNAVAILABLE, ids=[m for m, _ in UNAVAILABLE])
def test_unavailable_member_names_itself(blank_document, member, call):
    with pytest.raises(NotImplementedError) as info:
        call(blank_document)
    assert str(info.value) == f"{member} is not available yet"
