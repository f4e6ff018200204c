"""Right-to-left and complex-script paragraphs in the PDF read back as their text:
pdftotext gives the logical text of Arabic, Hebrew, Devanagari and Thai words, and
wrapped Devanagari and Thai lines break only between words or characters, never
inside a cluster. Skips the pdftotext checks when the tool is not installed.

pdftotext itself lays a replacement text (ActualText) out left to right in logical
order and then reorders right-to-left letters as if they were in drawing order, so a
right-to-left text that comes from a replacement span reads back reversed: right-to-left
words read back right through their glyphs' own characters."""

import re
import unicodedata

import pytest

import tavro
from docx_builder import package
from pdf_checks import checked_pdf_text

# pdftotext wraps right-to-left lines in embedding marks of its own.
SCRIPTS_BIDI_MARKS = re.compile("[\u202a-\u202e\u200e\u200f]")


def scripts_para(text, bidi=False):
    ppr = "<w:pPr><w:bidi/></w:pPr>" if bidi else ""
    return f'<w:p>{ppr}<w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


def scripts_normalised(text):
    return " ".join(SCRIPTS_BIDI_MARKS.sub("", text).split())


def scripts_pdf(body):
    return tavro.Document.from_bytes(package(body=body)).to_pdf()


WORDS = [
    pytest.param("\u0645\u0631\u062d\u0628\u0627", True, id="arabic"),
    pytest.param("\u05e9\u05dc\u05d5\u05dd", True, id="hebrew"),
    pytest.param("\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e", False, id="devanagari"),
    pytest.param("\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e0a\u0e32\u0e27\u0e42\u0e25\u0e01", False, id="thai"),
]


@pytest.mark.parametrize("text, bidi", WORDS)
def test_script_words_read_back_in_logical_order(tmp_path, text, bidi):
    extracted = checked_pdf_text(scripts_pdf(scripts_para(text, bidi)), tmp_path / "words.pdf")
    if extracted is not None:
        assert scripts_normalised(extracted) == text


SCRIPTS_SEVERAL_PER_GLYPH = ("pdftotext spreads the characters of one right-to-left glyph (the lam-alef "
                             "ligature) left to right and then reverses them, and places zero-width marks by "
                             "where they are drawn")
LINES = [
    pytest.param("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", id="arabic-words"),
    # Words shaped into fewer glyphs than letters (the lam-alef ligature, marks) read
    # back through their clusters' glyphs, whose map gives a glyph its characters in
    # logical order; pdftotext reorders those of one glyph again.
    pytest.param("\u0644\u0627 \u0633\u0644\u0627\u0645 \u0643\u062a\u0627\u0628", id="lam-alef",
                 marks=pytest.mark.xfail(reason=SCRIPTS_SEVERAL_PER_GLYPH)),
    pytest.param("\u0627\u0644\u0633\u0651\u064e\u0644\u0627\u0645\u064f \u0639\u0644\u064a\u0643\u0645", id="marks",
                 marks=pytest.mark.xfail(reason=SCRIPTS_SEVERAL_PER_GLYPH)),
    pytest.param("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d2\u05d3\u05d5\u05dc", id="hebrew-words"),
]


@pytest.mark.parametrize("text", LINES)
def test_right_to_left_lines_read_back_in_logical_order(tmp_path, text):
    extracted = checked_pdf_text(scripts_pdf(scripts_para(text, bidi=True)), tmp_path / "line.pdf")
    if extracted is not None:
        assert scripts_normalised(extracted) == text


def test_hebrew_with_a_number_keeps_every_character_in_order(tmp_path):
    text = "\u05e9\u05dc\u05d5\u05dd 123 \u05e2\u05d5\u05dc\u05dd"
    extracted = checked_pdf_text(scripts_pdf(scripts_para(text, bidi=True)), tmp_path / "number.pdf")
    if extracted is not None:
        # pdftotext puts the space between the number and the next word by where it is
        # drawn; the characters themselves come in logical order.
        assert "".join(scripts_normalised(extracted).split()) == "".join(text.split())


def scripts_starts_cluster(ch):
    return unicodedata.category(ch) not in ("Mn", "Mc")


LONG = [
    pytest.param(" ".join(["\u0928\u092e\u0938\u094d\u0924\u0947", "\u0926\u0941\u0928\u093f\u092f\u093e",
                           "\u0915\u094d\u0937\u0947\u0924\u094d\u0930"] * 40), id="devanagari"),
    pytest.param("\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e0a\u0e32\u0e27\u0e42\u0e25\u0e01" * 40, id="thai"),
]


@pytest.mark.parametrize("text", LONG)
def test_wrapped_complex_script_lines_break_between_clusters(tmp_path, text):
    extracted = checked_pdf_text(scripts_pdf(scripts_para(text)), tmp_path / "long.pdf")
    if extracted is None:
        return
    lines = [line.strip() for line in extracted.splitlines() if line.strip()]
    assert len(lines) > 1, extracted
    for line in lines:
        assert scripts_starts_cluster(line[0]), line
    if " " in text:
        assert " ".join(lines) == text
    else:
        assert "".join(lines) == text
