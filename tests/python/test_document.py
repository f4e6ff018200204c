"""Document lifecycle: the blank document, opening from a path or bytes, and the
exceptions that broken files raise."""

import pathlib

import pytest

import tavro
from docx_builder import package

Document = tavro.Document


def test_blank_document():
    for doc in (Document(), Document(None), Document(path=None)):
        assert type(doc) is Document
        (section,) = doc.sections
        assert (section.is_final, section.page_width, section.page_height, section.margin_left,
                section.header_distance, section.orientation) == (True, 7772400, 10058400, 914400, 457200,
                                                                  "portrait")
        assert [s.style_id for s in doc.styles][:1] == ["Normal"]


def test_open_from_path_pathlike_and_bytes_agree(tmp_path):
    data = package('<w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>',
                   styles='<w:style w:type="paragraph" w:styleId="Body"><w:name w:val="Body"/></w:style>')
    target = tmp_path / "a.docx"
    target.write_bytes(data)
    opened = [Document.open(str(target)), Document(target), Document.open(path=target), Document.from_bytes(data)]
    for doc in opened:
        assert doc.sections == opened[0].sections and doc.styles == opened[0].styles
    assert opened[0].sections[0].page_width == 11906 * 635
    assert [s.style_id for s in opened[0].styles] == ["Body"]


def test_from_bytes_accepts_bytes_subclasses():
    class Payload(bytes):
        pass

    assert len(Document.from_bytes(Payload(package())).sections) == 0


# (bytes, exception class, message); the class follows the variant of the error.
BROKEN = [
    (b"not a zip archive", tavro.PackageError, "OPC package error: ZIP error: no end of central directory record"),
    (b"", tavro.PackageError, "OPC package error: ZIP error: no end of central directory record"),
    (package(document="<w:document"), tavro.XmlError, "OXML parsing error: XML error: unclosed tag at byte 0"),
    (package(document="<?xml version='1.0'?><a/>"), tavro.XmlError,
     "OXML parsing error: /word/document.xml: unexpected element: a"),
    (package(main_type="application/xml"), tavro.TavroError,
     "unsupported Word main-part content type: application/xml"),
]


@pytest.mark.parametrize("data, error, message", BROKEN)
def test_broken_packages_raise_the_mapped_exception(data, error, message):
    with pytest.raises(error) as info:
        Document.from_bytes(data)
    assert type(info.value) is error
    assert info.value.args == (message,)


def test_a_missing_file_is_a_package_io_error(tmp_path):
    for call in (Document.open, Document):
        with pytest.raises(tavro.PackageError) as info:
            call(tmp_path / "missing.docx")
        assert str(info.value) == "OPC package error: I/O error: No such file or directory (os error 2)"


def test_exception_classes_are_looked_up_at_every_error(monkeypatch):
    monkeypatch.delattr(tavro, "PackageError")
    with pytest.raises(RuntimeError) as info:
        Document.from_bytes(b"not a zip archive")
    assert str(info.value).startswith("OPC package error: ZIP error: ")
    monkeypatch.undo()
    with pytest.raises(tavro.PackageError):
        Document.from_bytes(b"not a zip archive")


def test_a_class_that_is_no_exception_gives_type_error(monkeypatch):
    monkeypatch.setattr(tavro, "PackageError", int)
    with pytest.raises(TypeError) as info:
        Document.from_bytes(b"not a zip archive")
    assert str(info.value) == "exceptions must derive from BaseException"


def test_corpus_documents_open_the_same_three_ways(corpus_document):
    data = corpus_document.read_bytes()
    try:
        first = Document.open(str(corpus_document))
    except tavro.TavroError as error:
        # A document the engine refuses is refused the same way from bytes.
        with pytest.raises(type(error)) as again:
            Document.from_bytes(data)
        assert str(again.value) == str(error)
        return
    for doc in (Document(pathlib.Path(corpus_document)), Document.from_bytes(data)):
        assert doc.sections == first.sections
        assert doc.styles == first.styles


def test_without_the_package_errors_are_runtime_errors(monkeypatch):
    import sys

    # The module imports "tavro" at each error; a package that cannot be imported
    # leaves RuntimeError with the same message.
    monkeypatch.setitem(sys.modules, "tavro", None)
    with pytest.raises(RuntimeError) as info:
        Document.from_bytes(b"not a zip archive")
    assert str(info.value) == "OPC package error: ZIP error: no end of central directory record"


RELEASE_CHILD = r"""
import os, sys, tavro
data = sys.stdin.buffer.read()
for _ in range(3):
    document = tavro.Document.from_bytes(data)
    assert len(document.paragraphs) == 5000
    del document  # released off this thread; the next waits for it
document = tavro.Document.from_bytes(data)
pid = os.fork()
if pid == 0:
    del document  # the child's own release, with the parent's thread not there
    os._exit(0)
_, status = os.waitpid(pid, 0)
assert status == 0, status
del document
print("ok")
"""


def test_large_documents_are_released_one_at_a_time_and_before_exit():
    """A long body's model is freed on a thread of the binding's, one at a time: a run of
    them, one dropped in a forked child, and one dropped just before the interpreter
    exits all end cleanly."""
    import subprocess
    import sys

    body = "".join(f"<w:p><w:r><w:t>{i}</w:t></w:r></w:p>" for i in range(5000))
    data = package(body)
    proc = subprocess.run([sys.executable, "-c", RELEASE_CHILD], input=data, capture_output=True, timeout=120)
    assert proc.returncode == 0, proc.stderr.decode(errors="replace")[-2000:]
    assert proc.stdout.decode().strip() == "ok"
