"""Writes samples/sample.docx, the document that the README's quick start opens, with
tavro itself (no file from elsewhere). Run it again after changing the texts:

    .venv/bin/python samples/make_sample.py
"""

import pathlib

import tavro

PARAGRAPHS = [
    "A sample document for tavro.",
    "It was written by samples/make_sample.py with tavro's own API.",
    "The quick start in README.md opens it, prints these paragraphs and saves a copy.",
]


def main():
    doc = tavro.Document()
    for text in PARAGRAPHS:
        doc.add_paragraph(text)
    doc.save(pathlib.Path(__file__).with_name("sample.docx"))


if __name__ == "__main__":
    main()
