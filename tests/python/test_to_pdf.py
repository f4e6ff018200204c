"""Document.to_pdf(): the output-mode layout as a PDF file, checked by qpdf and the
poppler tools when they are installed."""

import pathlib
import re
import shutil
import subprocess
import zipfile

import pytest

import tavro

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "sample.docx"


def check(pdf, tmp_path, name):
    path = tmp_path / f"{name}.pdf"
    path.write_bytes(pdf)
    if shutil.which("qpdf"):
        run = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    return path


def test_blank_document(blank_document, tmp_path):
    pdf = blank_document.to_pdf()
    assert isinstance(pdf, bytes)
    assert pdf.startswith(b"%PDF-1.7\n%\x80\x80\x80\x80\n\n")
    assert pdf.endswith(b"%%EOF")
    check(pdf, tmp_path, "blank")


def test_sample_document(tmp_path):
    document = tavro.Document.open(str(SAMPLE))
    pdf = document.to_pdf()
    assert pdf == document.to_pdf()  # the cached layout gives the same file
    path = check(pdf, tmp_path, "sample")
    if shutil.which("pdfinfo"):
        info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True).stdout
        assert re.search(r"^Pages:\s+[1-9]", info, re.M), info
        assert re.search(r"^Producer:\s+tavro-pdf$", info, re.M), info
    if shutil.which("pdftotext"):
        text = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True).stdout
        assert text.strip(), "the sample's text is extracted"


def comparable(text):
    """Text without white space, digits and full stops: what page numbers, note marks
    and tab leaders, which the pages have and the paragraphs' texts lack, leave alone."""
    return re.sub(r"[\s0-9.]+", "", text)


def holds_equations(path):
    """Whether the main part has OfficeMath, whose text stands inside its paragraphs on
    the page but not in their `text`."""
    try:
        with zipfile.ZipFile(path) as archive:
            return any(b"<m:oMath" in archive.read(name) for name in archive.namelist()
                       if name.startswith("word/") and name.endswith(".xml"))
    except (zipfile.BadZipFile, KeyError):
        return False


def find_in_order(text, pieces, position):
    """Where the last of `pieces` ends when each is found after the one before, else -1."""
    for piece in pieces:
        found = text.find(piece, position)
        if found < 0:
            return -1
        position = found + len(piece)
    return position


def test_corpus_document(corpus_document, tmp_path):
    try:
        document = tavro.Document.open(str(corpus_document))
    except tavro.TavroError:
        pytest.skip("does not open")
    path = check(document.to_pdf(), tmp_path, corpus_document.stem)
    if not shutil.which("pdftotext"):
        return
    # The body paragraphs come out of the file in their order.
    text = comparable(subprocess.run(["pdftotext", "-raw", str(path), "-"], capture_output=True, text=True).stdout)
    position = 0
    equations = holds_equations(corpus_document)
    for paragraph in document.paragraphs:
        wanted = comparable(paragraph.text)
        if not wanted:
            continue
        found = text.find(wanted, position)
        if found < 0 and equations:
            # Equations between the runs put their text between the words: the words in order.
            end = find_in_order(text, [w for w in map(comparable, paragraph.text.split()) if w], position)
            assert end >= 0, f"{paragraph.text!r} missing or out of order"
            position = end
            continue
        assert found >= 0, f"{paragraph.text!r} missing or out of order"
        position = found + len(wanted)
