"""The extension module's entry point, as Python sees it."""

import subprocess
import sys
import textwrap

import pytest

import tavro
import tavro._tavro as native


def test_stable_abi_build():
    assert native.__file__.endswith(".abi3.so")


def test_module_doc_is_empty_string():
    assert native.__doc__ == ""
    assert native.__name__ == "tavro._tavro"


CLASS_ORDER = [
    "Document", "RunPosition", "RunRange", "Comment", "ComparisonDiagnostic", "BoundingBox", "LayoutFragment",
    "LayoutPage", "TocRebuildReport", "Story", "StoryItem", "Hyperlink", "HeaderFooterVariant", "Section", "Style",
    "Paragraph", "ParagraphCollection", "Run", "RunCollection", "Font", "ParagraphFormat", "Table",
    "TableCollection", "Row", "RowCollection", "Cell", "CellCollection", "CellParagraphCollection",
]
NO_CONSTRUCTOR = CLASS_ORDER[CLASS_ORDER.index("Paragraph"):]


def test_module_lists_its_classes_in_registration_order():
    assert native.__all__ == CLASS_ORDER
    public = [name for name in dir(native) if not name.startswith("__")]
    assert sorted(public) == sorted(CLASS_ORDER)
    assert not hasattr(native, "PyParagraphIterator")


def test_package_reexports_module_names():
    assert tavro._tavro is native
    assert tavro.__all__[:len(CLASS_ORDER)] == native.__all__
    for name in CLASS_ORDER:
        assert getattr(tavro, name) is getattr(native, name)


@pytest.mark.parametrize("name", CLASS_ORDER)
def test_class_shape(name):
    cls = getattr(native, name)
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == cls.__name__ == name
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


@pytest.mark.parametrize("name", NO_CONSTRUCTOR)
def test_handles_and_collections_cannot_be_created(name):
    cls = getattr(native, name)
    assert cls.__doc__ is None
    with pytest.raises(TypeError) as info:
        cls()
    assert str(info.value) == f"cannot create 'builtins.{name}' instances"


def test_document_signatures():
    assert native.Document.__text_signature__ == "(path=None)"
    assert native.Document.save.__text_signature__ == "($self, path)"
    assert native.Document.open.__text_signature__ == "(path)"
    assert native.Document.render_pages.__text_signature__ == (
        '($self, *, dpi=150.0, format="png", quality=90, transparent=False, pages=None)')


def test_members_in_table_order():
    document = native.Document.__dict__
    assert [n for n in document if not n.startswith("__")] == [
        "open", "from_bytes", "save", "to_bytes", "to_pdf", "render_page_to_png", "render_all_pages",
        "render_pages", "compare", "add_comment", "reply_to", "resolve_comment", "remove_comment", "layout",
        "layout_page", "rebuild_toc", "add_paragraph", "add_table", "remove_content", "_resolve_revisions", "comments",
        "sections",
        "styles", "stories", "story_items", "header_footer_variants", "hyperlinks", "paragraphs", "tables"]
    font = [n for n in native.Font.__dict__ if not n.startswith("__")]
    assert font == ["name", "size", "color", "bold", "italic", "underline", "strike"]


def _run(code):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=60)


def test_second_import_returns_same_module():
    proc = _run("""
        import importlib, sys
        import tavro._tavro as a
        import tavro._tavro as b
        assert a is b
        del sys.modules["tavro._tavro"]
        c = importlib.import_module("tavro._tavro")
        assert c.__doc__ == ""
        print("ok")
    """)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "ok"


SUB_INTERPRETER_CODE = """
try:
    import tavro._tavro
    outcome = "imported"
except ImportError as exc:
    outcome = "ImportError: " + str(exc)
assert outcome.startswith("ImportError"), outcome
"""


def test_sub_interpreter_import_is_refused():
    # The module keeps process-wide state, so only the main interpreter may load it.
    proc = _run(f"""
        try:
            import _interpreters as interpreters  # Python 3.13 and later
        except ImportError:
            import _xxsubinterpreters as interpreters
        interp = interpreters.create()
        # run_string raises (3.11, 3.12) or returns the exception (3.13+) on failure.
        result = interpreters.run_string(interp, {SUB_INTERPRETER_CODE!r})
        assert result is None, result
        print("refused")
    """)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "refused"
