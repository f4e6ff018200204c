#!/usr/bin/env python3
"""Pagination against LibreOffice: page counts, and the body item that starts each page.

    python3 bench/layout_fidelity.py BUILD_DIR [--corpus DIR] [--long-pages N] [--kinds K,...]
                                     [--only corpus|long] [--work DIR] [--json FILE] [--verbose]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON in which `ninja _tavro` has run.
Not part of any test run: it installs LibreOffice's headless writer and poppler's
command-line tools with apt-get the first time, for itself (never through
scripts/setup or CI).

Two sets of documents: every .docx of --corpus (../shared/corpus), and long documents
that bench/long_documents.py writes (one per kind in --kinds, each about --long-pages
pages of headings, paragraphs and lists in Carlito or Caladea). Each document is
converted to PDF by LibreOffice and laid out by `Document.layout()`; for each, the page
counts are compared, and for each page the top-level body item that starts it:

- ours: of the body items with fragments on the page, the first (smallest
  `body_index`) that has text, since LibreOffice's side sees only text (an empty
  paragraph at the top of a page, such as the rest of one that held only a page break,
  is passed over);
- LibreOffice's: the page's text from `pdftotext`, its first lines matched against the
  body's text (letters only, case folded, so that list labels, page numbers and note
  marks fall away): the body item in which the page's first 48 letters occur, searched
  from where the previous page started. A header line fails to match (its letters run
  on into the body's) and the next line is tried.

LibreOffice sees only the fonts committed in fonts/: it runs with FONTCONFIG_FILE
pointing at a fonts.conf generated in the work folder that lists that one folder (and
a font cache of its own), and with a private user profile (-env:UserInstallation), so
that neither the machine's fonts nor a user's settings take part. The script checks
this on every PDF: `pdffonts` must list only faces found in fonts/.

The work folder (--work, by default BUILD_DIR/layout-fidelity) keeps the profile, the
generated documents and LibreOffice's PDFs, named by a hash of the input: a later run
converts only what changed. Printed: per set, the share of documents with equal page
counts, the largest difference, the share of pages whose first body item agrees, and
one line per document that differs, errs or takes longer than 2 s to lay out. With
--json the per-document figures are written to FILE as well.
"""

import argparse
import atexit
import bisect
import hashlib
import html
import json
import os
import pathlib
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import long_documents  # noqa: E402

FONTS = ROOT / "fonts"
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
KEY_LETTERS = 48
SURE_LETTERS = 24
MIN_KEY_LETTERS = 12
LINES_TRIED = 8
SLOW_SECONDS = 2.0
TOOLS = ("soffice", "pdftotext", "pdfinfo", "pdffonts")
PACKAGES = ("libreoffice-writer-nogui", "poppler-utils")


# ---------------------------------------------------------------------------------------
# LibreOffice, isolated


def ensure_libreoffice():
    """LibreOffice's version line, after installing it and poppler's tools if missing."""
    if not all(shutil.which(tool) for tool in TOOLS):
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        print(f"installing {' '.join(PACKAGES)} with apt-get (for this script only)", file=sys.stderr)
        subprocess.run([*sudo, "apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run([*sudo, "apt-get", "install", "-y", "-qq", "--no-install-recommends", *PACKAGES],
                       check=True, env=env, stdout=subprocess.DEVNULL)
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        sys.exit(f"layout_fidelity: {', '.join(missing)} still missing after the install")
    return subprocess.run(["soffice", "--version"], capture_output=True, text=True).stdout.strip()


class LibreOffice:
    """soffice --headless with only fonts/ visible and a profile of its own under `work`."""

    def __init__(self, work):
        self.work = pathlib.Path(work)
        self.work.mkdir(parents=True, exist_ok=True)
        conf = self.work / "fonts.conf"
        conf.write_text(
            '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
            f"<fontconfig>\n  <dir>{FONTS}</dir>\n  <cachedir>{self.work / 'fontconfig-cache'}</cachedir>\n"
            "</fontconfig>\n")
        self.env = dict(os.environ, FONTCONFIG_FILE=str(conf))
        self.env.pop("FONTCONFIG_PATH", None)
        self.profile = (self.work / "profile").resolve().as_uri()

    def convert(self, documents, outdir, timeout):
        """Converts the .docx files `documents` to PDF files of the same stem in `outdir`,
        in one soffice run. Returns (wall seconds, CPU seconds of soffice and its
        children), or None when the run took longer than `timeout` (it is then killed)."""
        args = ["soffice", f"-env:UserInstallation={self.profile}", "--headless", "--norestore",
                "--nologo", "--nodefault", "--convert-to", "pdf", "--outdir", str(outdir),
                *[str(pathlib.Path(d).resolve()) for d in documents]]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        process = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return wall, cpu


def our_font_files():
    return [path.read_bytes() for path in sorted(FONTS.iterdir()) if path.suffix.lower() in (".ttf", ".otf")]


def pdf_font_names(pdf):
    """The base names of the fonts a PDF embeds or names, without the subset tag."""
    out = subprocess.run(["pdffonts", str(pdf)], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines()[2:]:
        name = line.split()[0] if line.split() else ""
        names.add(name.split("+", 1)[1] if len(name) > 7 and name[6] == "+" else name)
    return names


def foreign_fonts(pdf, font_files):
    """The fonts of `pdf` that come from none of our files: a name that a face of ours
    carries (its PostScript name, or that of a CFF subfont) occurs in its file."""
    return sorted(name for name in pdf_font_names(pdf)
                  if not any(name.encode("latin-1", "replace") in data for data in font_files))


def pdf_pages_text(pdf):
    """The text of each page, as pdftotext gives it in reading order."""
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", str(pdf), "-"], capture_output=True, check=True).stdout
    pages = out.decode("utf-8", "replace").split("\f")
    return pages[:-1] if pages and not pages[-1].strip() else pages


def pdf_page_count(pdf):
    out = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    return next(int(line.split()[1]) for line in out.splitlines() if line.startswith("Pages:"))


def convert_all(office, documents, outdir, per_document_timeout=120):
    """PDFs for the {name: docx path} of `documents` in `outdir`, named by content hash,
    converted in one run (document by document when that run hangs); returns
    {name: pdf path or None}."""
    outdir.mkdir(parents=True, exist_ok=True)
    inputs = office.work / "inputs"
    inputs.mkdir(exist_ok=True)
    hashed = {}
    for name, path in documents.items():
        digest = hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()[:24]
        target = inputs / f"{digest}.docx"
        if not target.exists():
            shutil.copyfile(path, target)
        hashed[name] = target
    pending = [p for p in dict.fromkeys(hashed.values()) if not (outdir / f"{p.stem}.pdf").exists()]
    if pending:
        print(f"LibreOffice: converting {len(pending)} documents", file=sys.stderr)
        if office.convert(pending, outdir, timeout=per_document_timeout * len(pending)) is None:
            for path in pending:
                if not (outdir / f"{path.stem}.pdf").exists():
                    office.convert([path], outdir, timeout=per_document_timeout)
    return {name: (outdir / f"{p.stem}.pdf") if (outdir / f"{p.stem}.pdf").exists() else None
            for name, p in hashed.items()}


# ---------------------------------------------------------------------------------------
# The body's text and LibreOffice's page starts

# The two vocabularies of the main part: transitional and strict.
W_NAMESPACES = ("http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                "http://purl.oclc.org/ooxml/wordprocessingml/main")


class Vocabulary:
    """The tag names the text walk looks at, in one namespace."""

    def __init__(self, namespace):
        w = "{" + namespace + "}"
        self.w = w
        # Subtrees whose text is not drawn in the body's flow (or not at all).
        self.skipped = {w + "del", w + "moveFrom", w + "txbxContent", MC + "Fallback", w + "instrText",
                        w + "delText"}
        self.spaces = {w + "tab", w + "br", w + "cr", w + "ptab", w + "p"}

    def hidden_run(self, element):
        properties = element.find(self.w + "rPr")
        vanish = None if properties is None else properties.find(self.w + "vanish")
        return vanish is not None and vanish.get(self.w + "val", "true") not in ("0", "false", "off")

    def item_text(self, element):
        """The visible text of one body item, walked with an explicit stack."""
        parts = []
        stack = [element]
        while stack:
            node = stack.pop()
            if node.tag in self.skipped or (node.tag == self.w + "r" and self.hidden_run(node)):
                continue
            if node.tag == self.w + "t":
                parts.append(node.text or "")
            elif node.tag in self.spaces:
                parts.append(" ")
            stack.extend(reversed(list(node)))
        return "".join(parts)


def main_part_name(package):
    """The main part, as the package relationships name it."""
    rels = ET.fromstring(package.read("_rels/.rels"))
    for rel in rels:
        if rel.get("Type", "").endswith("/officeDocument"):
            return rel.get("Target", "").lstrip("/")
    return "word/document.xml"


def body_items(docx):
    """The texts of the top-level items of the body, in the numbering of `body_index`:
    every element child of w:body (the model keeps the ones it does not know)."""
    with zipfile.ZipFile(docx) as package:
        root = ET.fromstring(package.read(main_part_name(package)))
    namespace = root.tag[1:].split("}")[0] if root.tag.startswith("{") else W_NAMESPACES[0]
    vocabulary = Vocabulary(namespace)
    body = root.find(vocabulary.w + "body")
    return [vocabulary.item_text(child) for child in (body if body is not None else [])]


def letters(text):
    return "".join(c for c in text.casefold() if c.isalpha())


def alphanumerics(text):
    return "".join(c for c in text.casefold() if c.isalnum())


class BodyText:
    """The letters of the whole body, with the item each letter belongs to."""

    def __init__(self, items):
        self.items = items
        self.starts = []
        chunks = []
        offset = 0
        for text in items:
            self.starts.append(offset)
            chunk = letters(text)
            chunks.append(chunk)
            offset += len(chunk)
        self.text = "".join(chunks)

    def item_at(self, offset):
        return bisect.bisect_right(self.starts, offset) - 1

    def has_letters(self, index):
        if not 0 <= index < len(self.starts):
            return False
        end = self.starts[index + 1] if index + 1 < len(self.starts) else len(self.text)
        return end > self.starts[index]

    def begins_item(self, offset):
        i = bisect.bisect_left(self.starts, offset)
        return i < len(self.starts) and self.starts[i] == offset

    def whole_item_at(self, offset, length):
        """Whether the letters at `offset` of `length` are one whole item and no more (a
        short paragraph followed on the page by note marks)."""
        i = self.item_at(offset)
        end = self.starts[i + 1] if i + 1 < len(self.starts) else len(self.text)
        return self.starts[i] == offset and end - offset == length

    def starts_at(self, offset, key, page_text, end=None, whole=False):
        """(item, offset) of the first item from `offset` on whose letters begin with
        `key` and whose letters and digits agree with those of `page_text` as far as
        the shorter goes (a short line tells "P7" from "P5", and a heading "Title" from
        the contents entry "Title2 2"), or, if `whole`, agree entirely; or None. The
        search ends at the letter offset `end`."""
        wanted = alphanumerics(page_text)
        i = bisect.bisect_left(self.starts, offset)
        while i < len(self.starts):
            found = self.text.find(key, self.starts[i], len(self.text) if end is None else end)
            if found < 0:
                return None
            i = bisect.bisect_left(self.starts, found)
            # Empty items share their offset with the next: the last of them holds the letters.
            while i + 1 < len(self.starts) and self.starts[i + 1] == found:
                i += 1
            if i < len(self.starts) and self.starts[i] == found:
                own = alphanumerics(self.items[i])
                if own == wanted or (not whole and (own.startswith(wanted) or wanted.startswith(own))):
                    return i, found
            i += 1
        return None

    def snippet(self, index, width=40):
        if index is None or not 0 <= index < len(self.items):
            return ""
        text = " ".join(self.items[index].split())
        return text[:width] + ("…" if len(text) > width else "")


def longest_prefix(body, key, cursor):
    """The offset at or after `cursor` of the longest prefix of `key` that occurs there,
    and its length; a prefix that occurs has every shorter one occur too, so the length
    is found by bisection."""
    low, high, offset = 0, len(key), -1
    while low < high:
        middle = (low + high + 1) // 2
        found = body.text.find(key[:middle], cursor)
        if found >= 0:
            low, offset = middle, found
        else:
            high = middle - 1
    return offset, low


def page_start(lines, body, cursor):
    """(body item, letter offset) where the page of `lines` starts, or None.

    Each of the first lines is tried in turn, whole and without its first word (a list
    label in letters), and the better of the two kept: the longest run of letters from
    its start, on into the lines after it, that occurs in the body from `cursor` on
    (where both are long enough, the one that begins an item). It
    counts when it has SURE_LETTERS letters (fewer could come from anywhere in a text of
    few words); or at least MIN_KEY_LETTERS when that is all the letters left on the
    page or the run begins an item (a list label of letters can cut it short); or when
    it is one whole item (a short paragraph followed by note marks); or, for a line
    with fewer letters, where they begin an item that agrees with the line's letters
    and digits. Anything else (a header, a page number) moves on to the next line."""
    for i in range(min(LINES_TRIED, len(lines))):
        words = lines[i].split(None, 1)
        tried = []
        for variant in [lines[i]] + ([words[1]] if len(words) > 1 else []):
            text = " ".join([variant, *lines[i + 1:i + 6]])
            key = letters(text)[:KEY_LETTERS]
            offset, length = longest_prefix(body, key, cursor)
            # Of two sure runs, one that begins an item wins: "a) Culpa" begins an item
            # with "Culpa", and "aculpa" may run on from the end of the item before.
            rank = (min(length, SURE_LETTERS), offset >= 0 and body.begins_item(offset), length, -len(tried))
            tried.append((rank, offset, length, key, variant, text))
        _, offset, length, key, _, _ = max(tried)
        if length >= SURE_LETTERS or (length >= MIN_KEY_LETTERS and (length == len(key) or body.begins_item(offset))) \
                or (length and body.whole_item_at(offset, length)):
            return body.item_at(offset), offset
        for *_, variant, text in tried:
            own = letters(variant)
            if own and len(own) < MIN_KEY_LETTERS:
                found = body.starts_at(cursor, own, text)
                if found is not None:
                    return found
    return None


def libreoffice_page_starts(pdf, body):
    """For each page of `pdf`, the body item that starts it, or None where no line of
    the page's top was found in the body."""
    starts = []
    cursor = 0
    for page in pdf_pages_text(pdf):
        lines = [line.strip() for line in page.splitlines() if line.strip()]
        found = page_start(lines, body, cursor)
        if found is None:
            starts.append(None)
            continue
        item, offset = found
        # The next page starts after this one's start, if in the same item.
        cursor = offset + 1
        starts.append(item)
    return starts


# Where the first line of each item lies is looked for this far (in letters) past the
# last item found, so that a line in the middle of a paragraph costs a bounded search.
TOP_WINDOW = 20000


def libreoffice_item_tops(pdf, body, last_page):
    """{item: (page, y)} for the items whose first line begins a line of the pages up to
    `last_page` (pdftotext's boxes: y is the top of the line's glyphs)."""
    out = subprocess.run(["pdftotext", "-f", "1", "-l", str(last_page), "-bbox-layout", str(pdf), "-"],
                         capture_output=True, check=True).stdout.decode("utf-8", "replace")
    tops = {}
    cursor = 0
    for number, page in enumerate(re.findall(r"<page .*?</page>", out, re.S), start=1):
        for attributes, content in re.findall(r"<line (.*?)>(.*?)</line>", page, re.S):
            y = float(re.search(r'yMin="([-0-9.]+)"', attributes).group(1))
            words = [html.unescape(w) for w in re.findall(r"<word [^>]*>(.*?)</word>", content)]
            for variant in (words, words[1:]):
                key = letters(" ".join(variant))[:KEY_LETTERS]
                # A short line is taken only as a whole item: "Minim." ends a paragraph
                # as often as it begins one.
                whole = len(key) < MIN_KEY_LETTERS
                if not key:
                    continue
                found = body.starts_at(cursor, key, " ".join(variant), cursor + TOP_WINDOW, whole)
                if found is not None:
                    item, cursor = found
                    tops.setdefault(item, (number, y))
                    break
    return tops


# Two items' distance that differs by more than this between the two sides means that
# the first of them took another number of lines (or another space): it is more than
# the glyph tops vary within lines of different faces and rules, less than a line.
HEIGHT_DIFFERENCE = 10.0


def first_taller(ours, theirs):
    """The first item whose distance to the next item differs between the two sides by
    more than HEIGHT_DIFFERENCE, both on one page on each side: (item, their distance
    less ours), or None."""
    common = sorted(set(ours) & set(theirs))
    for a, b in zip(common, common[1:]):
        (page_a, y_a), (page_b, y_b) = ours[a], ours[b]
        (their_page_a, their_y_a), (their_page_b, their_y_b) = theirs[a], theirs[b]
        if page_a == page_b and their_page_a == their_page_b:
            difference = (their_y_b - their_y_a) - (y_b - y_a)
            if abs(difference) > HEIGHT_DIFFERENCE:
                return a, difference
    return None


def first_misplaced(ours, theirs):
    """The first item that both place whose first line lies on another page: (item, our
    page and y, their page and y), or None. The heights are not compared: ours are line
    tops, LibreOffice's the tops of the glyphs, lower in a line of exact height by an
    amount that depends on the face, the size and the line rule."""
    for item in sorted(set(ours) & set(theirs)):
        (page, y), (their_page, their_y) = ours[item], theirs[item]
        if page != their_page:
            return item, (page, y), (their_page, their_y)
    return None


# ---------------------------------------------------------------------------------------
# Our side, in a worker process that a crash of the engine does not take down with us


def source_root(build):
    """The checkout the build was configured from, whose package files go with its
    module (a build of another branch than this script's)."""
    cache = build / "CMakeCache.txt"
    if cache.exists():
        for line in cache.read_text(errors="replace").splitlines():
            if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
                return pathlib.Path(line.split("=", 1)[1])
    return ROOT


def tavro_site(build):
    """A directory holding the package tavro: its .py files and the built _tavro."""
    modules = sorted((build / "src" / "python").glob("_tavro*.so"))
    if not modules:
        sys.exit(f"layout_fidelity: build _tavro in {build} first (-DTAVRO_PYTHON=ON)")
    site = pathlib.Path(tempfile.mkdtemp(prefix="tavro_layout_"))
    atexit.register(shutil.rmtree, site, ignore_errors=True)
    (site / "tavro").mkdir()
    for source in [*(source_root(build) / "python" / "tavro").glob("*.py"), modules[0]]:
        (site / "tavro" / source.name).symlink_to(source.resolve())
    return site


# Reads one path a line; answers one JSON line per document: the page count, the body
# item that starts each page (ours), the time of layout() and the body's item count.
WORKER = r"""
import json, sys, time
TOP_ITEMS = 32
sys.path.insert(0, sys.argv[1])
import tavro

def pages_of(document):
    pages = []
    while True:
        page = document.layout_page(len(pages))
        if page is None:
            return pages
        pages.append(page)

for line in sys.stdin:
    path = line.rstrip("\n")
    answer = {"path": path}
    try:
        document = tavro.Document.open(path)
        start = time.perf_counter()
        fragments = document.layout()
        answer["seconds"] = time.perf_counter() - start
        pages = pages_of(document)
        order = {page.page_number: i for i, page in enumerate(pages)}
        items = [set() for _ in pages]
        strays = 0
        for fragment in fragments:
            i = order.get(fragment.physical_page)
            if i is None:
                strays += 1
            else:
                items[i].add(fragment.body_index)
        # The first few items of each page: the first of them with text is the one to
        # set against the other side, which sees only text.
        starts = [sorted(page)[:TOP_ITEMS] for page in items]
        tops = {}
        for fragment in fragments:
            if fragment.body_index not in tops and fragment.physical_page in order:
                tops[fragment.body_index] = (order[fragment.physical_page] + 1, fragment.bounds.y)
        answer.update(pages=len(pages), starts=starts, fragments=len(fragments), strays=strays, tops=tops,
                      sizes=sorted({(round(p.width, 1), round(p.height, 1)) for p in pages}))
        try:
            answer["body_items"] = sum(1 for item in document.story_items
                                       if item.story.kind == "body" and len(item.index_path) == 1)
        except Exception:
            pass
    except Exception as error:
        answer["error"] = f"{type(error).__name__}: {error}"
        answer["unavailable"] = isinstance(error, NotImplementedError)
    print(json.dumps(answer), flush=True)
"""


def tavro_layouts(site, paths):
    """{path: answer} for every path, restarting the worker after a crash; the document
    it died on is answered with the signal or exit status."""
    answers = {}
    todo = [str(p) for p in paths]
    while todo:
        process = subprocess.Popen([sys.executable, "-c", WORKER, str(site)], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        process.stdin.write("".join(p + "\n" for p in todo))
        process.stdin.close()
        for line in process.stdout:
            answer = json.loads(line)
            answers[answer["path"]] = answer
        status = process.wait()
        left = [p for p in todo if p not in answers]
        if left:
            how = f"signal {-status}" if status < 0 else f"exit status {status}"
            answers[left[0]] = {"path": left[0], "error": f"the layout process died ({how})", "crash": True}
            left = left[1:]
        todo = left
    return answers


# ---------------------------------------------------------------------------------------
# Comparison and report


def compare(name, pdf, lo_pages, lo_starts, ours, body):
    """One document's record. Where a page start or the page count differs, it also
    names, up to the first page start that differs, the first item that takes another
    height on the two sides and the first whose first line they place on different
    pages."""
    record = {"name": name, "libreoffice_pages": lo_pages,
              "libreoffice_starts_found": sum(s is not None for s in lo_starts)}
    if ours is None:
        return record
    for key in ("error", "crash", "unavailable", "seconds", "body_items", "strays", "sizes"):
        if key in ours:
            record[key] = ours[key]
    if "error" in ours:
        return record
    # Ours is the first item with text on the page: LibreOffice's side cannot see an
    # empty paragraph, such as the rest of one that held only a page break.
    starts = [next((i for i in top if body.has_letters(i)), None) for top in ours["starts"]]
    record["tavro_pages"] = ours["pages"]
    compared = agreeing = 0
    first_difference = None
    for page, (theirs, mine) in enumerate(zip(lo_starts, starts), start=1):
        if theirs is None:
            continue
        compared += 1
        if theirs == mine:
            agreeing += 1
        elif first_difference is None:
            first_difference = {"page": page, "libreoffice": theirs, "tavro": mine,
                                "libreoffice_text": body.snippet(theirs), "tavro_text": body.snippet(mine)}
    record.update(compared=compared, agreeing=agreeing, first_difference=first_difference)
    if first_difference is not None or ours["pages"] != lo_pages:
        last = first_difference["page"] if first_difference else min(lo_pages, ours["pages"])
        tops = {int(item): tuple(top) for item, top in ours["tops"].items()}
        their_tops = libreoffice_item_tops(pdf, body, last)
        taller = first_taller(tops, their_tops)
        if taller is not None:
            record["first_taller"] = {"item": taller[0], "text": body.snippet(taller[0]),
                                      "libreoffice_less_tavro": round(taller[1], 1)}
        misplaced = first_misplaced(tops, their_tops)
        if misplaced is not None:
            item, (page, y), (their_page, their_y) = misplaced
            record["first_misplaced"] = {"item": item, "text": body.snippet(item), "tavro": [page, round(y, 1)],
                                         "libreoffice": [their_page, round(their_y, 1)]}
    return record


def percent(part, whole):
    return f"{100 * part / whole:.1f} %" if whole else "-"


def document_line(record):
    name = record["name"]
    if "error" in record:
        return f"    {name}: {record['error']}"
    lo, ours = record["libreoffice_pages"], record["tavro_pages"]
    diff = ours - lo
    text = f"    {name}: LibreOffice {lo} pages, tavro {ours} ({diff:+d}, {100 * diff / lo:+.1f} %)"
    difference = record.get("first_difference")
    if difference:
        text += (f"; first page start that differs: page {difference['page']}, LibreOffice item "
                 f"{difference['libreoffice']} \"{difference['libreoffice_text']}\", tavro item "
                 f"{difference['tavro']} \"{difference['tavro_text']}\"")
    text += f"; starts agree on {record['agreeing']} of {record['compared']} pages"
    taller = record.get("first_taller")
    if taller:
        text += (f"; first item of another height: {taller['item']} \"{taller['text']}\", "
                 f"{taller['libreoffice_less_tavro']:+.1f} pt in LibreOffice")
    misplaced = record.get("first_misplaced")
    if misplaced:
        (page, y), (their_page, their_y) = misplaced["tavro"], misplaced["libreoffice"]
        text += (f"; first item placed on another page: {misplaced['item']} \"{misplaced['text']}\", tavro page {page} "
                 f"y {y}, LibreOffice page {their_page} y {their_y}")
    if record.get("strays"):
        text += f"; {record['strays']} fragments on pages that layout_page does not list"
    return text


def report(title, records, verbose):
    print(f"{title}: {len(records)} documents")
    lo_found = sum(r["libreoffice_starts_found"] for r in records)
    lo_pages = sum(r["libreoffice_pages"] for r in records)
    print(f"  LibreOffice: {lo_pages} pages; the first body item found for {lo_found} of them "
          f"({percent(lo_found, lo_pages)})")
    laid = [r for r in records if "tavro_pages" in r]
    if any(r.get("unavailable") for r in records) and not laid:
        print(f"  tavro: {records[0]['error']}; LibreOffice's side only")
        return
    failed = [r for r in records if "error" in r]
    equal = [r for r in laid if r["tavro_pages"] == r["libreoffice_pages"]]
    print(f"  equal page counts: {len(equal)} of {len(records)} ({percent(len(equal), len(records))})"
          + (f", {len(failed)} not laid out" if failed else ""))
    if laid:
        worst = max(laid, key=lambda r: (abs(r["tavro_pages"] - r["libreoffice_pages"]),
                                         abs(r["tavro_pages"] - r["libreoffice_pages"]) / r["libreoffice_pages"]))
        worst_relative = max(laid, key=lambda r: abs(r["tavro_pages"] - r["libreoffice_pages"]) / r["libreoffice_pages"])
        diff = worst["tavro_pages"] - worst["libreoffice_pages"]
        rel = worst_relative["tavro_pages"] - worst_relative["libreoffice_pages"]
        print(f"  largest difference: {diff:+d} pages ({worst['name']}); relative: "
              f"{100 * rel / worst_relative['libreoffice_pages']:+.1f} % ({worst_relative['name']})")
        compared = sum(r["compared"] for r in laid)
        agreeing = sum(r["agreeing"] for r in laid)
        print(f"  pages whose first body item agrees: {agreeing} of {compared} ({percent(agreeing, compared)})")
        seconds = sorted(r["seconds"] for r in laid)
        print(f"  layout() time: median {1000 * seconds[len(seconds) // 2]:.1f} ms, "
              f"longest {1000 * seconds[-1]:.1f} ms")
    lines = []
    for r in records:
        if "error" in r:
            lines.append(document_line(r))
        elif "tavro_pages" in r and (r["tavro_pages"] != r["libreoffice_pages"]
                                     or (verbose and r["agreeing"] < r["compared"])):
            lines.append(document_line(r))
        if r.get("seconds", 0) > SLOW_SECONDS:
            lines.append(f"    {r['name']}: layout() took {r['seconds']:.2f} s")
        if r.get("body_items") is not None and r.get("xml_items") != r["body_items"]:
            lines.append(f"    {r['name']}: the script counts {r['xml_items']} body items, tavro "
                         f"{r['body_items']} (page starts may be misnumbered)")
    if lines:
        print("  documents that differ:" if not verbose else "  documents that differ (and, --verbose, "
              "those whose page starts differ):")
        print("\n".join(lines))


def run_set(title, documents, office, site, work, font_files, verbose):
    """Converts, lays out and compares {name: path}; returns the records."""
    pdfs = convert_all(office, documents, work / "pdf")
    ours = tavro_layouts(site, documents.values())
    records = []
    for name, path in documents.items():
        pdf = pdfs[name]
        if pdf is None:
            records.append({"name": name, "libreoffice_pages": 0, "libreoffice_starts_found": 0,
                            "error": "LibreOffice did not convert it"})
            continue
        strangers = foreign_fonts(pdf, font_files)
        if strangers:
            sys.exit(f"layout_fidelity: LibreOffice used fonts from outside fonts/ for {name}: "
                     f"{', '.join(strangers)}; the isolation failed")
        items = body_items(path)
        body = BodyText(items)
        record = compare(name, pdf, pdf_page_count(pdf), libreoffice_page_starts(pdf, body), ours.get(str(path)),
                         body)
        record["xml_items"] = len(items)
        records.append(record)
    report(title, records, verbose)
    return records


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--long-pages", type=int, default=300)
    parser.add_argument("--kinds", default=",".join(long_documents.KINDS))
    parser.add_argument("--only", choices=("corpus", "long"))
    parser.add_argument("--work", type=pathlib.Path)
    parser.add_argument("--json", type=pathlib.Path)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    build = args.build.resolve()
    work = (args.work or build / "layout-fidelity").resolve()
    version = ensure_libreoffice()
    office = LibreOffice(work)
    site = tavro_site(build)
    font_files = our_font_files()
    print(f"{version}; fonts: only the {len(font_files)} faces in fonts/ (FONTCONFIG_FILE={work / 'fonts.conf'}), "
          f"checked on every PDF with pdffonts")
    results = {}
    if args.only in (None, "corpus"):
        corpus = {p.name: p for p in sorted(args.corpus.glob("*.docx"))}
        if corpus:
            results["corpus"] = run_set(f"corpus ({args.corpus})", corpus, office, site, work, font_files,
                                        args.verbose)
        else:
            print(f"corpus: no documents in {args.corpus}")
    if args.only in (None, "long"):
        folder = work / "long"
        folder.mkdir(exist_ok=True)
        long = {}
        for kind in args.kinds.split(","):
            path = folder / f"long-{kind}-{args.long_pages}.docx"
            path.write_bytes(long_documents.build_long_document(kind, args.long_pages))
            long[path.name] = path
        results["long"] = run_set(f"long documents (about {args.long_pages} pages each)", long, office, site,
                                  work, font_files, args.verbose)
    if args.json:
        args.json.write_text(json.dumps({"libreoffice": version, **results}, indent=1))


if __name__ == "__main__":
    main()
