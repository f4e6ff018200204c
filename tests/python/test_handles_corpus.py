"""Over the real-document corpus: the text of every body paragraph, table cell and run
read through the handles equals an extraction made here from the main part's XML with
the standard library alone, following the navigation rules (which paragraphs, tables
and runs are counted, in which order, and what each run contributes)."""

import zipfile
import xml.etree.ElementTree as ET

import tavro

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
STRICT_W = "http://purl.oclc.org/ooxml/wordprocessingml/main"


def local(element):
    return element.tag.rsplit("}", 1)[-1] if element.tag.startswith(W) else None


def word_children(element, name):
    return [child for child in element if local(child) == name]


def control_content(sdt):
    content = word_children(sdt, "sdtContent")
    return list(content[0]) if content else []


def block_paragraphs(items):
    """Paragraphs of a block list: paragraphs taken, tables skipped, block controls
    entered (where tables do give their cells' paragraphs)."""
    out = []
    for item in items:
        if local(item) == "p":
            out.append(item)
        elif local(item) == "sdt":
            out.extend(control_paragraphs(control_content(item), "block"))
    return out


def control_paragraphs(items, level):
    out = []
    for item in items:
        kind = local(item)
        if kind == "sdt":
            out.extend(control_paragraphs(control_content(item), level))
        elif level == "block" and kind == "p":
            out.append(item)
        elif level == "block" and kind == "tbl":
            out.extend(control_paragraphs(list(item), "row"))
        elif level == "row" and kind == "tr":
            out.extend(control_paragraphs(list(item), "cell"))
        elif level == "cell" and kind == "tc":
            out.extend(block_paragraphs(list(item)))
    return out


def block_tables(items):
    out = []
    for item in items:
        if local(item) == "tbl":
            out.append(item)
        elif local(item) == "sdt":
            out.extend(block_tables(control_content(item)))
    return out


# What a run shows outside fields: text as stored, tab and break as characters;
# deleted text and everything else nothing.
ITEM_TEXT = {"t": lambda e: e.text or "", "tab": lambda e: "\t", "br": lambda e: "\n"}

# Elements that a complex field may not cross to be read as one field.
BARRIERS = {"bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd", "ins", "del", "moveFrom",
            "moveTo", "sdt", "hyperlink"}


def field_characters(run):
    return [c.get(W + "fldCharType") for c in run if local(c) == "fldChar"]


def plain_text(run):
    return "".join(ITEM_TEXT[local(c)](c) for c in run if local(c) in ITEM_TEXT)


def field_result(runs):
    """The text a complex field shows: what stands after its separator, outside the
    instructions of the fields nested in it."""
    states, text = [], []
    for run in runs:
        for item in run:
            kind = local(item)
            if kind == "fldChar":
                state = item.get(W + "fldCharType")
                if state == "begin":
                    states.append(False)
                elif state == "separate" and states:
                    states[-1] = True
                elif state == "end" and states:
                    states.pop()
            elif kind in ITEM_TEXT and states and all(states):
                text.append(ITEM_TEXT[kind](item))
    return "".join(text)


def paragraph_runs(paragraph):
    """(texts of the paragraph's runs, the paragraph's text).

    The runs are the paragraph's own and its hyperlinks' runs, a simple field being a
    run showing the text of its runs. A complex field whose characters pair up within
    one container (the paragraph, one hyperlink or one tracked change), with nothing it
    may not cross in between and no run shared with another field, is one run showing
    its result; any other field character leaves its runs as they are. Runs of inline
    content controls, insertions and moves to count for the text, in place, but are no
    runs; deletions and moves from are no text (the accepted reading)."""
    # The paragraph's runs in order, each with its container, and the barriers.
    sequence = []  # ("run", element, container, own), ("simple", element) or ("barrier",)
    def inline(parent, container, own):
        for child in parent:
            kind = local(child)
            if kind == "r":
                sequence.append(("run", child, container, own))
            elif kind == "hyperlink" and container[0] != "hyperlink":  # links do not nest
                sequence.append(("barrier",))
                inline(child, ("hyperlink", id(child)), own)
                sequence.append(("barrier",))
            elif kind in ("ins", "moveTo"):
                sequence.append(("barrier",))
                inline(child, ("change", id(child)), False)
                sequence.append(("barrier",))
            elif kind in BARRIERS:
                sequence.append(("barrier",))
    def inline_control(sdt):
        for item in control_content(sdt):
            if local(item) == "r":
                sequence.append(("run", item, ("control", id(sdt)), False))
            elif local(item) == "sdt":
                inline_control(item)
            elif local(item) in ("ins", "moveTo"):
                inline(item, ("change", id(item)), False)
    for child in paragraph:
        kind = local(child)
        if kind in ("r", "hyperlink", "ins", "moveTo"):
            inline([child], ("paragraph",), True)
        elif kind == "fldSimple":
            sequence.append(("simple", child))
        elif kind == "sdt":
            sequence.append(("barrier",))
            inline_control(child)
            sequence.append(("barrier",))
        elif kind in BARRIERS:
            sequence.append(("barrier",))

    # Pair the field characters; each outermost pair is a candidate field.
    fields, depth, start = [], 0, None
    for index, entry in enumerate(sequence):
        if entry[0] != "run":
            continue
        for state in field_characters(entry[1]):
            if state == "begin":
                if depth == 0:
                    start = index
                depth += 1
            elif state == "end" and depth > 0:
                depth -= 1
                if depth == 0:
                    fields.append((start, index))
    modelled = []
    for number, (first, last) in enumerate(fields):
        span = sequence[first:last + 1]
        same_container = all(e[0] == "run" and e[2] == span[0][2] for e in span)
        shares = ((number > 0 and fields[number - 1][1] == first)
                  or (number + 1 < len(fields) and fields[number + 1][0] == last))
        if same_container and not shares:
            modelled.append((first, last))

    runs, text = [], []
    index = 0
    while index < len(sequence):
        entry = sequence[index]
        field = next((f for f in modelled if f[0] == index), None)
        if field is not None:
            shown = field_result([e[1] for e in sequence[field[0]:field[1] + 1]])
            text.append(shown)
            if sequence[field[0]][3]:
                runs.append(shown)
            index = field[1] + 1
            continue
        if entry[0] == "run":
            shown = plain_text(entry[1])
            text.append(shown)
            if entry[3]:
                runs.append(shown)
        elif entry[0] == "simple":
            shown = "".join(plain_text(r) for r in word_children(entry[1], "r"))
            text.append(shown)
            runs.append(shown)
        index += 1
    return runs, "".join(text)


def cell_text(cell):
    return "\n".join(paragraph_runs(p)[1] for p in block_paragraphs(list(cell)))


def extract(path):
    with zipfile.ZipFile(path) as archive:
        xml = archive.read("word/document.xml")
    # A strict main part reads with its names taken as their transitional twins.
    root = ET.fromstring(xml.replace(STRICT_W.encode(), W[1:-1].encode()))
    body = root.find(W + "body")
    items = list(body) if body is not None else []
    paragraphs = [paragraph_runs(p) for p in block_paragraphs(items)]
    tables = [[[cell_text(c) for c in word_children(row, "tc")] for row in word_children(t, "tr")]
              for t in block_tables(items)]
    return paragraphs, tables


def read_through_handles(doc):
    paragraphs = [([r.text for r in p.runs], p.text) for p in doc.paragraphs]
    tables = [[[c.text for c in row.cells] for row in t.rows] for t in doc.tables]
    return paragraphs, tables


def test_handle_text_matches_an_independent_extraction(corpus_document):
    doc = tavro.Document.open(corpus_document)
    expected_paragraphs, expected_tables = extract(corpus_document)
    paragraphs, tables = read_through_handles(doc)
    assert len(paragraphs) == len(expected_paragraphs)
    for index, (got, expected) in enumerate(zip(paragraphs, expected_paragraphs)):
        assert got == expected, f"paragraph {index}"
    assert tables == expected_tables
