"""Document.render_page_to_png(), render_all_pages() and render_pages(): raster files of
the output-mode pages, read back by the small PNG, JPEG and TIFF readers below (chunk
CRCs, the JFIF header, the directory chain), on documents of exact page sizes, the
sample and a blank document."""

import math
import pathlib
import shutil
import struct
import subprocess
import threading
import zlib

import pytest

import tavro
from tavro import _tavro as t

from borrow_race import runtime_errors_while_writing, slow_to_write
from docx_builder import package

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "sample.docx"


# --- independent readers -------------------------------------------------------------

def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, pos = [], 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, kind
        chunks.append((kind, body))
        pos += 12 + length
    assert pos == len(data)
    assert chunks[0][0] == b"IHDR" and chunks[-1] == (b"IEND", b"")
    return chunks


def png_size(data):
    width, height = struct.unpack(">II", png_chunks(data)[0][1][:8])
    return width, height


def png_pixels(data):
    """The rows of an 8-bit RGB or RGBA PNG without interlace, unfiltered; and the
    number of channels."""
    chunks = png_chunks(data)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert depth == 8 and colour in (2, 6) and interlace == 0
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * channels
    assert len(raw) == height * (stride + 1)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            else:
                assert kind == 0, kind
        rows.append(bytes(line))
        previous = line
    return rows, channels


def jpeg_size(data):
    """Width and height of a baseline JFIF file, whose first segment is APP0 "JFIF"."""
    assert data[:2] == b"\xff\xd8" and data[-2:] == b"\xff\xd9"
    assert data[2:4] == b"\xff\xe0" and data[6:11] == b"JFIF\x00"
    pos = 2
    while pos < len(data):
        assert data[pos] == 0xFF
        marker = data[pos + 1]
        (length,) = struct.unpack(">H", data[pos + 2:pos + 4])
        if marker == 0xC0:
            _, height, width, components = struct.unpack(">BHHB", data[pos + 4:pos + 10])
            assert components == 3
            return width, height
        assert marker != 0xDA, "scan before the frame header"
        pos += 2 + length
    raise AssertionError("no baseline frame header")


def tiff_pages(data):
    """(width, height) of every directory along the chain, each an uncompressed 8-bit RGB
    image whose strips lie inside the file and hold exactly its pixels."""
    order = {b"II": "<", b"MM": ">"}[data[:2]]
    magic, offset = struct.unpack(order + "HI", data[2:8])
    assert magic == 42
    pages, seen = [], set()
    while offset:
        assert offset not in seen and offset + 2 <= len(data)
        seen.add(offset)
        (count,) = struct.unpack(order + "H", data[offset:offset + 2])
        tags = {}
        for i in range(count):
            entry = data[offset + 2 + 12 * i:offset + 14 + 12 * i]
            tag, kind, n, value = struct.unpack(order + "HHI4s", entry)
            size = {3: 2, 4: 4}.get(kind)
            if size is None:
                continue
            where = value if n * size <= 4 else data[struct.unpack(order + "I", value)[0]:][:n * size]
            tags[tag] = list(struct.unpack(order + ("H" if size == 2 else "I") * n, where[:n * size]))
        (offset,) = struct.unpack(order + "I", data[offset + 2 + 12 * count:offset + 6 + 12 * count])
        width, height = tags[256][0], tags[257][0]
        assert tags.get(259, [1]) == [1] and tags[277] == [3] and tags[258] in ([8], [8, 8, 8])
        strips, counts = tags[273], tags[279]
        assert len(strips) == len(counts) and sum(counts) == width * height * 3
        assert all(s + c <= len(data) for s, c in zip(strips, counts))
        pages.append((width, height))
    return pages


# --- documents ---------------------------------------------------------------------

def section(width, height, margin=144):
    return (f'<w:sectPr><w:pgSz w:w="{width}" w:h="{height}"/><w:pgMar w:top="{margin}" '
            f'w:right="{margin}" w:bottom="{margin}" w:left="{margin}" w:header="72" w:footer="72" '
            'w:gutter="0"/></w:sectPr>')


def sized_document(sizes, margin=144):
    """One page per (width, height) in twips, each its own section holding one paragraph."""
    body = "".join(f"<w:p><w:pPr>{section(w, h, margin)}</w:pPr><w:r><w:t>p{i}</w:t></w:r></w:p>"
                   for i, (w, h) in enumerate(sizes[:-1]))
    body += "<w:p><w:r><w:t>last</w:t></w:r></w:p>" + section(*sizes[-1], margin)
    return t.Document.from_bytes(package(body))


# Letter, letter landscape and 1 x 2 inches, in twips.
SIZES = [(12240, 15840), (15840, 12240), (1440, 2880)]
DPI = 25.0  # 612 pt gives 212.5 pixels: the sides are rounded up


def pixels(twips, dpi=DPI):
    # The scale is divided first, as the rasteriser does: ceil(points * (dpi / 72)).
    return math.ceil(twips / 20 * (dpi / 72))


def page_pixels(index, dpi=DPI):
    width, height = SIZES[index]
    return pixels(width, dpi), pixels(height, dpi)


@pytest.fixture(scope="module")
def sized():
    return sized_document(SIZES)


@pytest.fixture(scope="module")
def sample():
    return tavro.Document.open(str(SAMPLE))


def test_text_signatures():
    assert t.Document.render_page_to_png.__text_signature__ == "($self, page_index, dpi=150.0)"
    assert t.Document.render_all_pages.__text_signature__ == "($self, dpi=150.0)"


# (call, the pages it gives in order)
PNG_CALLS = [
    ("render_all_pages", lambda d: d.render_all_pages(DPI), [0, 1, 2]),
    ("render_all_pages by keyword", lambda d: d.render_all_pages(dpi=DPI), [0, 1, 2]),
    ("render_page_to_png each", lambda d: [d.render_page_to_png(i, DPI) for i in range(3)], [0, 1, 2]),
    ("render_pages", lambda d: d.render_pages(dpi=DPI), [0, 1, 2]),
    ("render_pages selection", lambda d: d.render_pages(dpi=DPI, pages=[2, 0]), [2, 0]),
    ("render_pages tuple", lambda d: d.render_pages(dpi=DPI, pages=(1,)), [1]),
    ("render_pages range", lambda d: d.render_pages(dpi=DPI, pages=range(2, -1, -1)), [2, 1, 0]),
    ("render_pages transparent", lambda d: d.render_pages(dpi=DPI, transparent=True, pages=[1]), [1]),
    ("render_pages png ignores quality", lambda d: d.render_pages(dpi=DPI, quality=0, pages=[0]), [0]),
]


@pytest.mark.parametrize("call, pages", [c[1:] for c in PNG_CALLS], ids=[c[0] for c in PNG_CALLS])
def test_png_files_have_the_page_sizes(sized, call, pages):
    files = call(sized)
    assert isinstance(files, list) and all(isinstance(f, bytes) for f in files)
    assert [png_size(f) for f in files] == [page_pixels(i) for i in pages]


@pytest.mark.parametrize("name", ["jpeg", "jpg"])
def test_jpeg_files_are_jfif_of_the_page_sizes(sized, name):
    files = sized.render_pages(dpi=DPI, format=name, pages=[1, 2])
    assert isinstance(files, list)
    assert [jpeg_size(f) for f in files] == [page_pixels(1), page_pixels(2)]


def test_jpeg_quality_reaches_the_encoder(sample):
    low, high = (sample.render_pages(dpi=50, format="jpeg", quality=q, pages=[0])[0] for q in (5, 100))
    assert len(low) < len(high)


@pytest.mark.parametrize("name", ["tiff", "tif"])
@pytest.mark.parametrize("pages, order", [(None, [0, 1, 2]), ([2, 0], [2, 0])], ids=["all", "selection"])
def test_tiff_is_one_file_with_a_directory_per_page(sized, name, pages, order):
    tiff = sized.render_pages(dpi=DPI, format=name, pages=pages)
    assert isinstance(tiff, bytes)
    assert tiff_pages(tiff) == [page_pixels(i) for i in order]


def test_the_methods_agree_on_the_sample(sample):
    files = sample.render_all_pages(dpi=30)
    assert files and files == sample.render_pages(dpi=30)
    assert [sample.render_page_to_png(i, 30) for i in range(len(files))] == files
    assert sample.render_page_to_png(len(files), 30) is None
    rows, channels = png_pixels(files[0])
    assert any(set(row) != {255} for row in rows), "the first page shows its text"
    assert len(tiff_pages(sample.render_pages(dpi=30, format="tiff"))) == len(files)
    assert len(sample.render_pages(dpi=30, format="jpeg")) == len(files)


@pytest.mark.parametrize("transparent, pixel", [(False, (255, 255, 255, 255)), (True, (0, 0, 0, 0))])
def test_blank_page_background(blank_document, transparent, pixel):
    (png,) = blank_document.render_pages(dpi=10, transparent=transparent)
    assert png_size(png) == (85, 110)
    rows, channels = png_pixels(png)
    assert {row[i:i + channels] for row in rows for i in range(0, len(row), channels)} == {
        bytes(pixel[:channels])}


def test_blank_document(blank_document):
    (png,) = blank_document.render_all_pages(dpi=10)
    assert blank_document.render_page_to_png(0, 10) == png
    assert blank_document.render_page_to_png(1, 10) is None
    assert blank_document.render_page_to_png(2**64 - 1, 10) is None
    # 150 dpi by default; 792 * (150 / 72) lies just above 1650 in double precision.
    assert png_size(blank_document.render_page_to_png(0)) == (1275, 1651)
    assert tiff_pages(blank_document.render_pages(dpi=10, format="tif")) == [(85, 110)]
    (jpeg,) = blank_document.render_pages(dpi=10, format="jpg", transparent=True)
    assert jpeg_size(jpeg) == (85, 110)


def test_dpi_conversions(blank_document):
    class Resolution:
        def __float__(self):
            return 10.0

    class Index:
        def __index__(self):
            return 0

    for dpi in (10, 10.0, Resolution()):
        assert png_size(blank_document.render_page_to_png(Index(), dpi)) == (85, 110)
        assert [png_size(f) for f in blank_document.render_pages(dpi=dpi, pages=[Index()])] == [(85, 110)]
    # A tiny resolution is valid and gives one pixel a side; the smallest subnormal one
    # is valid too, but its scale (dpi / 72) is 0, which leaves no pixels.
    assert [png_size(f) for f in blank_document.render_pages(dpi=1e-300)] == [(1, 1)]
    with pytest.raises(tavro.LayoutError) as info:
        blank_document.render_pages(dpi=5e-324)
    assert str(info.value) == "raster export error: raster dimensions are invalid for the requested format"


RASTER = "raster export error: "

# (keyword arguments of render_pages on a one-page document, the LayoutError's message);
# where several checks fail, the first in order is reported.
VALIDATION_ERRORS = [
    (dict(dpi=0), "raster DPI must be finite and positive"),
    (dict(dpi=-1.0), "raster DPI must be finite and positive"),
    (dict(dpi=math.inf), "raster DPI must be finite and positive"),
    (dict(dpi=math.nan), "raster DPI must be finite and positive"),
    (dict(dpi=0, pages=[], format="jpeg", quality=0), "raster DPI must be finite and positive"),
    (dict(pages=[]), "at least one raster page is required"),
    (dict(pages=[], format="jpeg", quality=0), "at least one raster page is required"),
    (dict(format="jpeg", quality=0), "JPEG quality 0 is outside 1 through 100"),
    (dict(format="jpg", quality=101), "JPEG quality 101 is outside 1 through 100"),
    (dict(format="jpeg", quality=255, pages=[7]), "JPEG quality 255 is outside 1 through 100"),
    (dict(pages=[1]), "raster page index 1 is out of range for 1 pages"),
    (dict(pages=[0, 0]), "raster page index 0 was selected more than once"),
    (dict(pages=[5, 0, 0]), "raster page index 5 is out of range for 1 pages"),
    (dict(pages=[0, 0, 5]), "raster page index 0 was selected more than once"),
    (dict(format="tiff", pages=[0, 2**64 - 1]), "raster page index 18446744073709551615 is out of range for 1 pages"),
    (dict(format="tiff", pages=[0, 0]), "raster page index 0 was selected more than once"),
]


@pytest.mark.parametrize("kwargs, message", VALIDATION_ERRORS, ids=[m + " " + repr(k) for k, m in VALIDATION_ERRORS])
def test_validation_errors(blank_document, kwargs, message):
    with pytest.raises(tavro.LayoutError) as info:
        blank_document.render_pages(**kwargs)
    assert str(info.value) == RASTER + message


FORMAT_NAMES = ["PNG", "JPG", "Tif", "png ", "", "bmp", 'a"b\n']


@pytest.mark.parametrize("name", FORMAT_NAMES)
def test_unknown_format_is_refused_before_anything_else(blank_document, name):
    quoted = '"' + name.replace('"', '\\"').replace("\n", "\\n") + '"'
    # Even a dpi and a selection that would fail come after the name.
    with pytest.raises(tavro.TavroError) as info:
        blank_document.render_pages(format=name, dpi=0, pages=[])
    assert type(info.value) is tavro.TavroError
    assert str(info.value) == f"unknown raster format {quoted}, expected png, jpeg, or tiff"


def test_render_all_pages_checks_dpi(blank_document):
    for dpi in (0, -2.0, math.nan, math.inf):
        with pytest.raises(tavro.LayoutError) as info:
            blank_document.render_all_pages(dpi)
        assert str(info.value) == RASTER + "raster DPI must be finite and positive"


@pytest.mark.parametrize("dpi", [0, -1.0, math.nan, math.inf])
def test_render_page_to_png_without_pixels_is_none(blank_document, dpi):
    assert blank_document.render_page_to_png(0, dpi) is None


def test_a_page_too_large_fails_instead_of_being_left_out():
    # A quarter-inch page and a letter page: at 1000 dpi the second passes the pixel budget.
    doc = sized_document([(360, 360), (12240, 15840)], margin=36)
    invalid = RASTER + "raster dimensions are invalid for the requested format"
    for call in (lambda: doc.render_all_pages(1000), lambda: doc.render_pages(dpi=1000),
                 lambda: doc.render_pages(dpi=1000, format="jpeg"), lambda: doc.render_pages(dpi=1000, format="tiff"),
                 lambda: doc.render_pages(dpi=1000, pages=[0, 1])):
        with pytest.raises(tavro.LayoutError) as info:
            call()
        assert str(info.value) == invalid
    assert doc.render_page_to_png(1, 1000) is None
    assert png_size(doc.render_page_to_png(0, 1000)) == (250, 250)
    assert [png_size(f) for f in doc.render_pages(dpi=1000, pages=[0])] == [(250, 250)]
    assert [png_size(f) for f in doc.render_all_pages(10)] == [(3, 3), (85, 110)]


INTEGER_RANGE = "out of range integral type conversion attempted"

# (call, exception, message or None for the interpreter's own, the argument noted)
CONVERSION_ERRORS = [
    (lambda d: d.render_page_to_png(-1), OverflowError, None, "page_index"),
    (lambda d: d.render_page_to_png(2**64), OverflowError, None, "page_index"),
    (lambda d: d.render_page_to_png("0"), TypeError, None, "page_index"),
    (lambda d: d.render_page_to_png(0.0), TypeError, None, "page_index"),
    (lambda d: d.render_page_to_png(0, "150"), TypeError, None, "dpi"),
    (lambda d: d.render_all_pages(None), TypeError, None, "dpi"),
    (lambda d: d.render_pages(dpi="150"), TypeError, None, "dpi"),
    (lambda d: d.render_pages(format=b"png"), TypeError, "'bytes' object is not an instance of 'str'", "format"),
    (lambda d: d.render_pages(format=None), TypeError, "'None' is not an instance of 'str'", "format"),
    (lambda d: d.render_pages(quality=256), OverflowError, INTEGER_RANGE, "quality"),
    (lambda d: d.render_pages(format="jpeg", quality=256), OverflowError, INTEGER_RANGE, "quality"),
    (lambda d: d.render_pages(format="tiff", quality=-1), OverflowError, INTEGER_RANGE, "quality"),
    (lambda d: d.render_pages(quality=90.0), TypeError, None, "quality"),
    (lambda d: d.render_pages(transparent=1), TypeError, "'int' object is not an instance of 'bool'", "transparent"),
    (lambda d: d.render_pages(transparent=None), TypeError, "'None' is not an instance of 'bool'", "transparent"),
    (lambda d: d.render_pages(pages="01"), TypeError, "a str is not a sequence of indices", "pages"),
    (lambda d: d.render_pages(pages=0), TypeError, "'int' object is not a sequence", "pages"),
    (lambda d: d.render_pages(pages={0}), TypeError, "'set' object is not a sequence", "pages"),
    (lambda d: d.render_pages(pages=[-1]), OverflowError, None, "pages"),
    (lambda d: d.render_pages(pages=[0, "1"]), TypeError, None, "pages"),
    # Arguments are converted in signature order.
    (lambda d: d.render_pages(pages="01", dpi="x"), TypeError, None, "dpi"),
    (lambda d: d.render_pages(pages="01", quality=300, format="x"), OverflowError, INTEGER_RANGE, "quality"),
    (lambda d: d.render_pages(pages="01", transparent=0, format="x"), TypeError, None, "transparent"),
]


@pytest.mark.parametrize("call, error, message, note", CONVERSION_ERRORS,
                         ids=[f"{i}-{c[3]}" for i, c in enumerate(CONVERSION_ERRORS)])
def test_conversion_errors_name_the_argument(blank_document, call, error, message, note):
    with pytest.raises(error) as info:
        call(blank_document)
    assert type(info.value) is error
    if message is not None:
        assert str(info.value) == message
    assert info.value.__notes__ == [f"while processing '{note}'"]


def test_render_methods_fail_at_once_while_another_thread_writes_the_document():
    doc = slow_to_write("<w:p><w:r><w:t>a</w:t></w:r></w:p>" + section(1440, 1440))

    def with_a_bad_argument():
        try:
            doc.render_pages(pages="01")
        except TypeError:
            pass  # the document was free: the borrow comes before the conversion

    calls = {
        "render_page_to_png": lambda: doc.render_page_to_png(0, 1),
        "render_all_pages": lambda: doc.render_all_pages(1),
        "render_pages": lambda: doc.render_pages(dpi=1, format="tiff"),
        "render_pages with a bad argument": with_a_bad_argument,
    }
    failed = runtime_errors_while_writing(doc, calls)
    assert failed == {name: "Already mutably borrowed" for name in calls}
    assert png_size(doc.render_page_to_png(0, 72)) == (72, 72)


def test_two_threads_render_one_document_at_once(sample):
    results = {}

    def render(name, call):
        results[name] = call()

    threads = [threading.Thread(target=render, args=("pages", lambda: sample.render_pages(dpi=20))),
               threading.Thread(target=render, args=("all", lambda: sample.render_all_pages(20)))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results["pages"] == results["all"] and results["all"]


def test_renders_do_not_change_the_document(sized):
    before = sized.to_bytes()
    sized.render_pages(dpi=5, format="tiff")
    sized.render_all_pages(5)
    assert sized.to_bytes() == before


def grey_blocks(png, width, height, side):
    """Mean grey of each side x side block of the top-left width x height pixels."""
    rows, channels = png_pixels(png)
    blocks = []
    for top in range(0, height - side + 1, side):
        line = []
        for left in range(0, width - side + 1, side):
            total = sum(sum(rows[y][x * channels:x * channels + 3])
                        for y in range(top, top + side) for x in range(left, left + side))
            line.append(total / (3 * side * side))
        blocks.append(line)
    return [v for line in blocks for v in line]


def pages_beside_pdftoppm(doc, tmp_path, dpi=36):
    """For every page, (mean grey difference a pixel, the same on 8 px blocks, the mean
    ink of pdftoppm's page on those blocks) between our raster and pdftoppm's of our PDF."""
    (tmp_path / "doc.pdf").write_bytes(doc.to_pdf())
    subprocess.run(["pdftoppm", "-r", str(dpi), "-png", str(tmp_path / "doc.pdf"), str(tmp_path / "page")],
                   check=True)
    theirs = sorted(tmp_path.glob("page*.png"))
    ours = doc.render_all_pages(dpi)
    assert len(ours) == len(theirs)
    figures = []
    for png, other in zip(ours, theirs):
        other = other.read_bytes()
        assert png_size(png) == png_size(other)
        width, height = png_size(png)
        a, b = grey_blocks(png, width, height, 1), grey_blocks(other, width, height, 1)
        pixel = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
        a, b = grey_blocks(png, width, height, 8), grey_blocks(other, width, height, 8)
        figures.append((pixel, sum(abs(x - y) for x, y in zip(a, b)) / len(b), sum(255 - y for y in b) / len(b)))
    return figures


@pytest.mark.skipif(shutil.which("pdftoppm") is None, reason="needs pdftoppm (poppler-utils)")
@pytest.mark.parametrize("name", ["sample.docx", "guide.docx"])
def test_pages_look_like_the_pdf_drawn_by_pdftoppm(tmp_path, name):
    # Measured at 36 dpi: a mean pixel difference of 0.18 to 0.49 (of 255), and on 8 px
    # blocks, which forgive where the two anti-alias a glyph's edge, 4 % to 21 % of the
    # page's mean ink; a blank page or one with its text a line off would give 100 % or more.
    doc = tavro.Document.open(str(SAMPLE.parent / name))
    for index, (pixel, blocks, ink) in enumerate(pages_beside_pdftoppm(doc, tmp_path)):
        assert pixel < 1.0, index
        assert ink > 0 and blocks < 0.4 * ink, index
