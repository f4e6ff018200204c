"""The call frame: argument matching with its exact TypeErrors, argument notes, borrows."""

import pytest

from tavro import _tavro as t

Doc = t.Document


def range_value():
    start = t.RunPosition(body_index=0, run_index=0)
    return t.RunRange(start=start, end=start)


# (call on a document, message); every one raises TypeError before the body runs.
MATCHING_ERRORS = [
    (lambda d: d.save(), "Document.save() missing 1 required positional argument: 'path'"),
    (lambda d: d.add_comment(range_value(), 1, 2),
     "Document.add_comment() takes 1 positional arguments but 3 were given"),
    (lambda d: d.add_comment(range_value()),
     "Document.add_comment() missing 2 required keyword arguments: 'author' and 'text'"),
    (lambda d: d.render_page_to_png(0, 150.0, 3),
     "Document.render_page_to_png() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda d: d.layout_page(page_index=0, page=1),
     "Document.layout_page() got an unexpected keyword argument 'page'"),
    (lambda d: d.layout_page(0, page_index=0),
     "Document.layout_page() got multiple values for argument 'page_index'"),
    (lambda d: d.compare(), "Document.compare() missing 3 required positional arguments: 'edited', 'author', "
                            "and 'timestamp'"),
    (lambda d: d.render_pages(1), "Document.render_pages() takes 0 positional arguments but 1 was given"),
    (lambda d: d.reply_to(parent_id=1, author="a"),
     "Document.reply_to() missing 1 required keyword argument: 'text'"),
    (lambda d: Doc.open(), "Document.open() missing 1 required positional argument: 'path'"),
    (lambda d: Doc.from_bytes(b"", b""), "Document.from_bytes() takes 1 positional arguments but 2 were given"),
    (lambda d: Doc("a", "b"), "Document.__new__() takes from 0 to 1 positional arguments but 2 were given"),
    (lambda d: Doc(paths="a"), "Document.__new__() got an unexpected keyword argument 'paths'"),
    (lambda d: t.RunPosition(0, 0), "RunPosition.__new__() takes 0 positional arguments but 2 were given"),
    (lambda d: t.RunPosition(body_index=0),
     "RunPosition.__new__() missing 1 required keyword argument: 'run_index'"),
    (lambda d: t.Comment(id=1), "Comment.__new__() missing 6 required keyword arguments: 'author', 'initials', "
                                "'date', 'text', 'parent_id', and 'resolved'"),
]


@pytest.mark.parametrize("call, message", MATCHING_ERRORS, ids=[m for _, m in MATCHING_ERRORS])
def test_matching_errors(blank_document, call, message):
    with pytest.raises(TypeError) as info:
        call(blank_document)
    assert str(info.value) == message


def test_methods_without_arguments_are_refused_by_the_interpreter(blank_document):
    with pytest.raises(TypeError):
        blank_document.to_bytes(1)


def test_type_checks_of_arguments_carry_the_note(blank_document):
    with pytest.raises(TypeError) as info:
        blank_document.add_comment(42, author="a", text="b")
    assert str(info.value) == "'int' object is not an instance of 'RunRange'"
    assert info.value.__notes__ == ["while processing 'range'"]

    with pytest.raises(TypeError) as info:
        blank_document.compare(42, "a", "2024-01-01T00:00:00Z")
    assert str(info.value) == "'int' object is not an instance of 'Document'"
    assert info.value.__notes__ == ["while processing 'edited'"]


def test_compare_with_itself_is_a_borrow_conflict(blank_document):
    with pytest.raises(RuntimeError) as info:
        blank_document.compare(blank_document, "a", "2024-01-01T00:00:00Z")
    assert str(info.value) == "Already mutably borrowed"
    assert info.value.__notes__ == ["while processing 'edited'"]


def test_path_conversion_errors_carry_the_note(blank_document):
    for call in (lambda: Doc.open(42), lambda: blank_document.save(42)):
        with pytest.raises(TypeError) as info:
            call()
        assert info.value.__notes__ == ["while processing 'path'"]
    class BytesPath:
        def __fspath__(self):
            return b"/tmp/x.docx"

    for path in (b"/tmp/x.docx", BytesPath()):
        with pytest.raises(TypeError) as info:
            Doc.open(path)
        assert str(info.value) == "'bytes' object is not an instance of 'str'"
    with pytest.raises(TypeError) as info:
        Doc.from_bytes(bytearray(b"PK"))
    assert str(info.value) == "'bytearray' object is not an instance of 'bytes'"
    assert info.value.__notes__ == ["while processing 'bytes'"]


def test_nul_in_a_path_is_refused_before_anything_is_opened(blank_document, tmp_path):
    target = tmp_path / "a.docx"
    for call in (lambda: Doc.open(f"{target}\0.docx"), lambda: Doc(f"{target}\0"),
                 lambda: blank_document.save(f"{target}\0x")):
        with pytest.raises(ValueError) as info:
            call()
        assert str(info.value) == "embedded null character in path"
        assert info.value.__notes__ == ["while processing 'path'"]
    assert list(tmp_path.iterdir()) == []
