#!/usr/bin/env python3
"""Opening and saving documents with tavro against python-docx 1.2.0, side by side.

    python3 bench/python_docx_bench.py BUILD_DIR [--rounds N] [--corpus DIR] [--pages N]
                                       [--venv DIR] [--steps open,save,edit]

BUILD_DIR is a build configured with -DTAVRO_PYTHON=ON in which `ninja _tavro` has run.
python-docx runs in a virtual environment of its own (`--venv`, by default
bench/.venv-python-docx, created here and given python-docx 1.2.0 from the package
index the first time), in a worker process that this script drives: each round, the
tavro step runs here and then the same step runs in the worker, so that a change in the
machine's load falls on both, and the best round of each is kept. Times are wall-clock
(a save may compress on several threads, whose CPU time would count several times).

The steps, over the corpus documents both libraries open, edit and save, and over one
large document built as document_bench.py builds it (--pages pages of about 40
paragraphs):

1. open from bytes;
2. unedited save to bytes (of documents opened before the timing);
3. open, add one paragraph at the end of the body, save to bytes.

Targets: open at least 4 times as fast as python-docx, the two saves at least 5 times.
"""

import argparse
import io
import json
import pathlib
import random
import re
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import document_bench  # noqa: E402  (the large-document builder and the module site)

PYTHON_DOCX = "python-docx==1.2.0"
TARGETS = {"open": 4.0, "save": 5.0, "edit": 5.0}
LABELS = {"open": "open from bytes", "save": "unedited save to bytes", "edit": "open, add a paragraph, save"}
PARAGRAPH = "A paragraph added by the benchmark."

# The worker: reads one JSON command a line, answers one JSON line. It holds the
# documents as bytes and, for the save step, opened once beforehand.
WORKER = r"""
import io, json, sys, time
import docx

documents = []
opened = []

def step_open():
    for data in documents:
        docx.Document(io.BytesIO(data))

def step_save():
    for document in opened:
        document.save(io.BytesIO())

def step_edit():
    for data in documents:
        document = docx.Document(io.BytesIO(data))
        document.add_paragraph(PARAGRAPH)
        document.save(io.BytesIO())

STEPS = {"open": step_open, "save": step_save, "edit": step_edit}
for line in sys.stdin:
    command = json.loads(line)
    if command["do"] == "load":
        paths = command["paths"]
        usable = []
        for path in paths:
            data = open(path, "rb").read()
            try:
                document = docx.Document(io.BytesIO(data))
                document.add_paragraph(PARAGRAPH)
                document.save(io.BytesIO())
                usable.append(path)
            except Exception:
                pass
        print(json.dumps(usable), flush=True)
    elif command["do"] == "use":
        documents = [open(path, "rb").read() for path in command["paths"]]
        opened = [docx.Document(io.BytesIO(data)) for data in documents]
        print("null", flush=True)
    else:
        start = time.perf_counter()
        STEPS[command["do"]]()
        print(json.dumps(time.perf_counter() - start), flush=True)
""".replace("PARAGRAPH)", repr(PARAGRAPH) + ")")


def baseline_python(venv):
    python = venv / "bin" / "python"
    if not python.exists():
        subprocess.run([sys.executable, "-m", "venv", str(venv)], check=True)
        subprocess.run([str(python), "-m", "pip", "install", "--quiet", PYTHON_DOCX], check=True)
    version = subprocess.run([str(python), "-c", "import importlib.metadata as m; print(m.version('python-docx'))"],
                             check=True, capture_output=True, text=True).stdout.strip()
    if version != PYTHON_DOCX.split("==")[1]:
        sys.exit(f"python_docx_bench: {venv} has python-docx {version}, not {PYTHON_DOCX}")
    return python


class Worker:
    def __init__(self, python):
        self.process = subprocess.Popen([str(python), "-c", WORKER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)

    def ask(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())


def tavro_steps(tavro, documents):
    opened = [tavro.Document.from_bytes(data) for data in documents]

    def step_open():
        for data in documents:
            tavro.Document.from_bytes(data)

    def step_save():
        for document in opened:
            document.to_bytes()

    def step_edit():
        for data in documents:
            document = tavro.Document.from_bytes(data)
            document.add_paragraph(PARAGRAPH)
            document.to_bytes()

    return {"open": step_open, "save": step_save, "edit": step_edit}


def usable_for_tavro(tavro, paths):
    usable = []
    for path in paths:
        try:
            document = tavro.Document.from_bytes(pathlib.Path(path).read_bytes())
            document.add_paragraph(PARAGRAPH)
            document.to_bytes()
            usable.append(path)
        except tavro.TavroError:
            pass
    return usable


def compare(label, tavro, worker, paths, steps, rounds):
    documents = [pathlib.Path(path).read_bytes() for path in paths]
    ours = tavro_steps(tavro, documents)
    worker.ask({"do": "use", "paths": paths})
    print(label)
    for step in steps:
        best_ours = best_theirs = float("inf")
        for _ in range(rounds):
            start = time.perf_counter()
            ours[step]()
            best_ours = min(best_ours, time.perf_counter() - start)
            best_theirs = min(best_theirs, worker.ask({"do": step}))
        ratio = best_theirs / best_ours
        verdict = "met" if ratio >= TARGETS[step] else "NOT met"
        print(f"  {LABELS[step]:<28} tavro {best_ours * 1000:8.1f} ms   python-docx {best_theirs * 1000:8.1f} ms   "
              f"{ratio:5.2f}x faster (target {TARGETS[step]:.0f}x: {verdict})")


def corpus_words(corpus):
    """The words of every corpus document's body text, as they stand in the XML."""
    words = set()
    for path in sorted(corpus.glob("*.docx")):
        try:
            with zipfile.ZipFile(path) as package:
                xml = package.read("word/document.xml").decode("utf-8")
        except (KeyError, zipfile.BadZipFile, UnicodeDecodeError):
            continue
        for text in re.findall(r"<w:t(?: [^>]*)?>([^<]+)</w:t>", xml):
            words.update(w for w in text.split() if "&" not in w)
    return sorted(words)


def build_manual(corpus, pages):
    """The large document of document_bench.py, its runs' text replaced by words of the
    corpus drawn at random (seeded) to about the same length, and its paragraphs and runs
    given revision-session ids as a word processor writes them, so that it compresses like
    a real manual rather than like one page repeated. Returns (bytes, paragraphs, tables)."""
    large, paragraphs, tables = document_bench.build_large_document(corpus, pages)
    words = corpus_words(corpus)
    chance = random.Random(1049)

    def replace(match):
        text = []
        length = max(len(match.group(2)), 4)
        while sum(map(len, text)) + len(text) < length:
            text.append(chance.choice(words))
        return f'<w:t xml:space="preserve">{" ".join(text)}</w:t>'

    sessions = [f"{chance.getrandbits(32):08X}" for _ in range(3000)]

    def session_ids(match):
        if "w:rsid" in match.group(2):
            return match.group(0)
        names = ("w:rsidR", "w:rsidRDefault") if match.group(1) == "p" else ("w:rsidRPr",)
        ids = " ".join(f'{name}="{chance.choice(sessions)}"' for name in names)
        return f"<w:{match.group(1)} {ids}{match.group(2)}"

    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(large)) as package, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as manual:
        for info in package.infolist():
            data = package.read(info)
            if info.filename == "word/document.xml":
                xml = re.sub(r"<w:t( [^>]*)?>([^<]*)</w:t>", replace, data.decode("utf-8"))
                xml = re.sub(r"<w:(p|r)((?: [^>]*)?/?>)", session_ids, xml)
                data = xml.encode("utf-8")
            manual.writestr(info.filename, data)
    return out.getvalue(), paragraphs, tables


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--venv", type=pathlib.Path, default=ROOT / "bench" / ".venv-python-docx")
    parser.add_argument("--steps", default="open,save,edit")
    args = parser.parse_args()
    steps = args.steps.split(",")
    site, _ = document_bench.module_site(args.build.resolve())
    sys.path.insert(0, str(site))
    import tavro

    worker = Worker(baseline_python(args.venv))
    paths = [str(p) for p in sorted(args.corpus.glob("*.docx"))]
    theirs = set(worker.ask({"do": "load", "paths": paths}))
    both = [p for p in usable_for_tavro(tavro, paths) if p in theirs]
    if not both:
        sys.exit(f"python_docx_bench: no corpus documents in {args.corpus} that both libraries open")
    megabytes = sum(pathlib.Path(p).stat().st_size for p in both) / (1 << 20)
    compare(f"corpus: {len(both)} of {len(paths)} documents ({megabytes:.1f} MB) that both open, edit and save, "
            f"best of {args.rounds} rounds", tavro, worker, both, steps, args.rounds)

    large, paragraphs, tables = build_manual(args.corpus, args.pages)
    xml = document_bench.uncompressed_xml_size(large)
    with tempfile.NamedTemporaryFile(suffix=".docx") as file:
        file.write(large)
        file.flush()
        compare(f"large document: {paragraphs} paragraphs, {tables} tables, {len(large) / (1 << 20):.1f} MB, "
                f"{xml / (1 << 20):.1f} MB of XML, best of {args.rounds} rounds", tavro, worker, [file.name], steps,
                args.rounds)


if __name__ == "__main__":
    main()
