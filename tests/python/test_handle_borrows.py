"""Handles, collections, iterators and the Document's edit methods borrow the document
inside their bodies: while another thread writes it with the interpreter lock released,
each of them fails at once (a read with the internal error "Already mutably borrowed",
an edit with "Already borrowed") instead of waiting or meeting a document half-way
through a save, and the document is left as it was."""

import random
import threading

import tavro
from docx_builder import package

BODY = ("<w:p><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>")

# The binding's internal-error exception (a BaseException, made when first raised and
# not kept in the module), known by its name.
INTERNAL = "InternalError"


def slow_document():
    """A document whose archive takes a while to write: a part of random bytes."""
    noise = random.Random(7).randbytes(24 << 20)
    return tavro.Document.from_bytes(package(BODY, extra=[("word/media/noise.bin", noise)]))


def calls_on(doc):
    """(name, call, expected error class, the words its message begins with)."""
    paragraph = doc.paragraphs[0]
    run = paragraph.runs[0]
    font = run.font
    paragraph_format = paragraph.paragraph_format
    table = doc.tables[0]
    cell = table.cell(0, 0)
    iterator = iter(doc.paragraphs)
    reads = {
        "len(paragraphs)": lambda: len(doc.paragraphs),
        "paragraphs[0]": lambda: doc.paragraphs[0],
        "next(iterator)": lambda: next(iterator),
        "paragraph.text": lambda: paragraph.text,
        "paragraph.runs[0]": lambda: paragraph.runs[0],
        "run.text": lambda: run.text,
        "run.font": lambda: run.font,
        "font.bold": lambda: font.bold,
        "paragraph_format.alignment": lambda: paragraph_format.alignment,
        "len(table.rows)": lambda: len(table.rows),
        "cell.text": lambda: cell.text,
    }
    edits = {
        "run.text =": lambda: setattr(run, "text", "changed"),
        "paragraph.add_run": lambda: paragraph.add_run("more"),
        "font.bold =": lambda: setattr(font, "bold", True),
        "paragraph_format.alignment =": lambda: setattr(paragraph_format, "alignment", 1),
        "cell.text =": lambda: setattr(cell, "text", "changed"),
        "cell.add_paragraph": lambda: cell.add_paragraph("more"),
        "add_paragraph": lambda: doc.add_paragraph("more"),
        "add_table": lambda: doc.add_table(1, 1),
    }
    return ([(name, call, INTERNAL, "Already mutably borrowed") for name, call in reads.items()]
            + [(name, call, INTERNAL, "Already borrowed") for name, call in edits.items()]
            # The receiver's own borrow: a plain RuntimeError.
            + [("remove_content", lambda: doc.remove_content(table), "RuntimeError", "Already borrowed")])


def test_handle_members_fail_at_once_while_another_thread_writes_the_document():
    doc = slow_document()
    expected = doc.to_bytes()
    calls = calls_on(doc)
    results = []
    worker = threading.Thread(target=lambda: results.append(doc.to_bytes()))
    worker.start()
    failed = {}
    # This thread runs only because the worker released the interpreter lock.
    while worker.is_alive() and len(failed) < len(calls):
        for name, call, _, _ in calls:
            if name in failed:
                continue
            try:
                call()
            except BaseException as error:  # noqa: B036 - the internal error is a BaseException
                if type(error).__name__ not in (INTERNAL, "RuntimeError"):
                    raise
                failed[name] = (type(error).__name__, str(error))
    worker.join()
    assert results == [expected]
    for name, _, kind, words in calls:
        assert name in failed, f"{name} never met the borrow"
        assert failed[name][0] == kind and failed[name][1].startswith(words), (name, failed[name])
    # Every edit failed before changing anything, so the handles are still current.
    assert doc.to_bytes() == expected
    assert doc.paragraphs[0].text == "one" and doc.tables[0].cell(0, 0).text == "cell"
