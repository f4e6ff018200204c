"""Saving: save and to_bytes give one archive in one fixed layout, replace the target
as a whole, and keep the document borrowed (with the interpreter lock released) while
they work."""

import io
import os
import pathlib
import random
import signal
import subprocess
import sys
import textwrap
import threading
import zipfile

import pytest

import tavro
from docx_builder import package

Document = tavro.Document


def incompressible(size):
    return random.Random(7).randbytes(size)


def big_document(megabytes):
    """A document whose archive takes a while to write: one part of random bytes."""
    return Document.from_bytes(package(extra=[("word/media/noise.bin", incompressible(megabytes << 20))]))


def test_save_and_to_bytes_give_one_archive_each_time(tmp_path):
    doc = Document.from_bytes(package("<w:p><w:r><w:t>x</w:t></w:r></w:p>"))
    data = doc.to_bytes()
    assert doc.to_bytes() == data
    target = tmp_path / "a.docx"
    doc.save(target)
    assert target.read_bytes() == data
    doc.save(str(target))
    assert target.read_bytes() == data
    assert sorted(os.listdir(tmp_path)) == ["a.docx"]
    assert Document.open(target).to_bytes() == data


def test_the_archive_layout():
    with zipfile.ZipFile(io.BytesIO(Document().to_bytes())) as archive:
        infos = archive.infolist()
    names = [i.filename for i in infos]
    assert names[:2] == ["[Content_Types].xml", "_rels/.rels"]
    rels = [n for n in names[2:] if n.endswith(".rels")]
    assert names[2:2 + len(rels)] == rels == ["word/_rels/document.xml.rels"]
    parts = names[2 + len(rels):]
    assert parts == sorted(parts, key=str.encode) and not any(n.startswith("/") for n in names)
    for info in infos:
        assert (info.compress_type, info.date_time, info.external_attr >> 16, info.extra) == (
            zipfile.ZIP_DEFLATED, (1980, 1, 1, 0, 0, 0), 0o100644, b""), info.filename


def test_the_blank_document_reopens_after_save(tmp_path):
    target = tmp_path / "blank.docx"
    Document().save(target)
    reopened = Document.open(target)
    assert reopened.sections == Document().sections and reopened.styles == Document().styles
    assert reopened.to_bytes() == target.read_bytes()


def test_save_replaces_an_existing_file_and_keeps_its_mode(tmp_path):
    target = tmp_path / "a.docx"
    target.write_bytes(b"old contents")
    target.chmod(0o600)
    Document().save(target)
    assert target.read_bytes() == Document().to_bytes()
    assert target.stat().st_mode & 0o777 == 0o600


# (path below tmp_path, exception class, message)
BAD_TARGETS = [
    ("missing/a.docx", tavro.PackageError, "OPC package error: I/O error: No such file or directory (os error 2)"),
    ("a\0b.docx", ValueError, "embedded null character in path"),
]


@pytest.mark.parametrize("name, error, message", BAD_TARGETS, ids=["missing directory", "nul in path"])
def test_a_target_that_cannot_be_written_leaves_nothing(tmp_path, name, error, message):
    with pytest.raises(error) as info:
        Document().save(os.path.join(tmp_path, name))
    assert str(info.value) == message
    assert os.listdir(tmp_path) == []


def test_save_refuses_bytes_paths(tmp_path):
    with pytest.raises(TypeError):
        Document().save(os.fsencode(tmp_path / "a.docx"))
    assert os.listdir(tmp_path) == []


# A child that saves a document of about 3 MiB over a file of 12 bytes with its file-size
# limit at 1 MiB. With SIGXFSZ at the system's default the child is killed in the middle
# of the write; ignored (Python's own default), the write fails and save raises.
FSIZE_CHILD = textwrap.dedent("""
    import random, resource, signal, sys
    sys.path[:0] = {path!r}
    import tavro
    from docx_builder import package
    doc = tavro.Document.from_bytes(package(extra=[("word/media/noise.bin", random.Random(7).randbytes(3 << 20))]))
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL if sys.argv[2] == "default" else signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
    try:
        doc.save(sys.argv[1])
    except tavro.PackageError as error:
        print(error)
""")


@pytest.mark.parametrize("signal_disposition", ["default", "ignore"])
def test_a_save_stopped_by_the_file_size_limit_leaves_the_old_file(tmp_path, signal_disposition):
    target = tmp_path / "a.docx"
    target.write_bytes(b"old contents")
    script = FSIZE_CHILD.format(path=[str(pathlib.Path(__file__).parent), *sys.path])
    proc = subprocess.run([sys.executable, "-c", script, str(target), signal_disposition],
                          capture_output=True, text=True, timeout=60)
    if signal_disposition == "default":
        assert proc.returncode == -25, proc.stderr  # SIGXFSZ
    else:
        assert proc.returncode == 0, proc.stderr
        assert proc.stdout == "OPC package error: I/O error: File too large (os error 27)\n"
    assert target.read_bytes() == b"old contents"
    if signal_disposition == "ignore":
        assert os.listdir(tmp_path) == ["a.docx"]


@pytest.mark.parametrize("work", ["save", "to_bytes"])
def test_other_threads_get_borrow_errors_while_the_document_is_written(tmp_path, work):
    doc = big_document(24)
    expected = doc.to_bytes()
    results = []

    def run():
        if work == "save":
            doc.save(tmp_path / "a.docx")
            results.append(pathlib.Path(tmp_path / "a.docx").read_bytes())
        else:
            results.append(doc.to_bytes())

    worker = threading.Thread(target=run)
    worker.start()
    wanted = {("to_bytes", "Already borrowed"), ("save", "Already borrowed"), ("sections", "Already mutably borrowed")}
    calls = {"to_bytes": doc.to_bytes, "save": lambda: doc.save(tmp_path / "b.docx"), "sections": lambda: doc.sections}
    seen = set()
    # This thread runs only because the worker released the interpreter lock; each
    # call on the document fails at once instead of waiting.
    while worker.is_alive() and seen != wanted:
        for name, call in calls.items():
            try:
                call()
            except RuntimeError as error:
                seen.add((name, str(error)))
    worker.join()
    assert seen == wanted
    assert results == [expected]
    assert doc.to_bytes() == expected


def parts_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}


def is_regenerated(name):
    return name.lower().endswith(".rels") or name.lower() == "[content_types].xml"


def test_corpus_documents_save_as_they_were_read(corpus_document, tmp_path, equiv):
    data = corpus_document.read_bytes()
    try:
        docs = [Document.open(str(corpus_document)), Document(pathlib.Path(corpus_document)),
                Document.from_bytes(data)]
    except tavro.TavroError:
        return  # refused alike in all three ways: test_document covers that
    archive = docs[0].to_bytes()
    assert [d.to_bytes() for d in docs[1:]] == [archive, archive]
    target = tmp_path / corpus_document.name
    docs[0].save(target)
    assert target.read_bytes() == archive
    reopened = Document.open(target)
    assert reopened.to_bytes() == archive

    # Every part but the relationship parts and [Content_Types].xml keeps its bytes.
    original = {name.lstrip("/"): body for name, body in parts_of(data).items() if not is_regenerated(name)}
    saved = {name: body for name, body in parts_of(archive).items() if not is_regenerated(name)}
    assert saved == original
    assert list(equiv.compare(equiv.load(str(corpus_document)), equiv.load(str(target)))) == []


def test_parts_of_every_size_read_back_with_zipfile():
    text = "".join(f"<w:p><w:r><w:t>line {i}</w:t></w:r></w:p>" for i in range(120_000)).encode()
    parts = {"word/media/text.xml": text, "word/media/noise.bin": incompressible(5 << 19),
             "word/media/empty.bin": b"", "word/media/one.bin": b"x"}
    data = Document.from_bytes(package(extra=list(parts.items()))).to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        assert archive.testzip() is None
        for name, expected in parts.items():
            assert archive.read(name) == expected, name


PEAK_CHILD = textwrap.dedent("""
    import sys
    import tavro
    def status(key):
        for line in open("/proc/self/status"):
            if line.startswith(key):
                return int(line.split()[1]) * 1024
    size = int(sys.argv[1])
    doc = tavro.Document.open(sys.argv[2])
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    base = status("VmRSS:")
    data = doc.to_bytes()
    assert len(data) > size
    print(status("VmHWM:") - base)
""")


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's peak reset")
def test_to_bytes_holds_one_archive_beside_a_large_part(tmp_path):
    size = 32 << 20
    source = tmp_path / "large.docx"
    source.write_bytes(package(extra=[("word/media/noise.bin", os.urandom(size))]))
    proc = subprocess.run([sys.executable, "-c", PEAK_CHILD, str(size), str(source)],
                          capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr[-2000:]
    peak = int(proc.stdout.split()[-1])
    assert peak < 2 * size, f"{peak / size:.2f} times the part above the open"


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs fork")
def test_a_forked_child_saves_like_its_parent():
    # The parent's save starts the compression threads; the child has none of them.
    doc = Document.from_bytes(package(extra=[("word/media/noise.bin", incompressible(3 << 20))]))
    data = doc.to_bytes()
    pid = os.fork()
    if pid == 0:
        ok = False
        try:
            signal.alarm(30)
            ok = doc.to_bytes() == data
        finally:
            os._exit(0 if ok else 1)
    _, status = os.waitpid(pid, 0)
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0



MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"


@pytest.mark.parametrize("fragment", [
    '<mc:AlternateContent><mc:Choice Requires="w" Requires="w"><w:p/></mc:Choice></mc:AlternateContent>',
    '<w:sdt><w:sdtPr><w:fooBar w:x="1" w:x="2"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>',
])
def test_an_edited_save_refuses_a_kept_fragment_with_a_repeated_attribute(corpus_dir, fragment):
    # Only the save's looks at the kept fragments check their attributes, so they must
    # run even when nothing but the root declares a namespace: writing the body anew
    # would otherwise pass the malformed tag on. A real document's other parts take the
    # save down the path where the owner scan is that last look.
    base = sorted(corpus_dir.glob("*.docx"))[0].read_bytes()
    main = (f'<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
            f'xmlns:mc="{MC}"><w:body>{fragment}<w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>')
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(base)) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as copy:
        for info in source.infolist():
            copy.writestr(info, main.encode() if info.filename == "word/document.xml" else source.read(info))
    document = tavro.Document.from_bytes(out.getvalue())
    document.add_paragraph("added")
    with pytest.raises(tavro.TavroError, match="duplicate attribute"):
        document.to_bytes()
