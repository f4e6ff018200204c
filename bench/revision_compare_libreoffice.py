#!/usr/bin/env python3
"""Accept-all and reject-all texts of tavro's revision resolution beside LibreOffice's.

For the generated fixtures (tests/fixtures/revision) and every corpus document with
tracked changes, the body text after accepting every revision and after rejecting
every revision is taken twice: from tavro (Document._resolve_revisions, then the saved
main part) and from LibreOffice headless (its AcceptAllTrackedChanges and
RejectAllTrackedChanges commands, then the body's paragraphs and table cells).
With --compared, the results of Document.compare on the generated pairs of
tests/python/test_compare.py join them: there the texts LibreOffice's accept-all and
reject-all must give are the edited and the base document's. The
script prints one line per document and mode where the two differ, and the agreement:
exact, and loose (each paragraph stripped of surrounding white space, empty paragraphs
dropped).

Differences that come from LibreOffice 7.4 itself: it applies no revision inside a
w:fldSimple (and shows a simple field's instruction inside a content control), leaves
equations out of the text, does not take row insertions back on reject-all, and reads a
block-level content control's paragraphs as one paragraph with line breaks, applying no
revision inside it; a control holding two plain paragraphs and no revision already
differs. The text read here leaves an inline content control's text out (its portion
gives no string), so a paragraph holding one differs with or without revisions.

LibreOffice is an outside anchor, never part of the tests or CI: when soffice or the
UNO bridge of the system Python is missing, this script installs libreoffice-writer-nogui
and python3-uno with apt-get for itself. Run it with the Python that has tavro:

    .venv/bin/python bench/revision_compare_libreoffice.py [--corpus DIR] [--limit N]
"""

import argparse
import importlib.util
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
FIXTURES = ROOT / "tests" / "fixtures" / "revision"
SYSTEM_PYTHON = "/usr/bin/python3"
PACKAGES = ("libreoffice-writer-nogui", "python3-uno")

WORKER = r'''
import json, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

request = json.load(sys.stdin)
pipe = request["pipe"]
office = subprocess.Popen(["soffice", "-env:UserInstallation=" + request["profile"], "--headless", "--invisible",
                           "--norestore", "--nologo", "--nodefault", "--accept=pipe,name=%s;urp;" % pipe],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
context = None
for _ in range(240):
    try:
        context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except Exception:
        time.sleep(0.5)
if context is None:
    office.kill()
    sys.exit("LibreOffice did not answer")
manager = context.ServiceManager
desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
dispatcher = manager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)

def hidden():
    p = PropertyValue()
    p.Name, p.Value = "Hidden", True
    return (p,)

def paragraph_text(paragraph):
    # Footnote and comment anchors show their labels in the paragraph's string; the
    # story text tavro's side reads has none.
    pieces = []
    portions = paragraph.createEnumeration()
    while portions.hasMoreElements():
        portion = portions.nextElement()
        if portion.TextPortionType not in ("Footnote", "Annotation", "AnnotationEnd"):
            pieces.append(portion.getString())
    return "".join(pieces)

def body_text(doc):
    lines = []
    stack = [doc.getText().createEnumeration()]
    while stack:
        enumeration = stack[-1]
        if not enumeration.hasMoreElements():
            stack.pop()
            continue
        element = enumeration.nextElement()
        if element.supportsService("com.sun.star.text.TextTable"):
            cells = [element.getCellByName(n).getText().createEnumeration() for n in element.getCellNames()]
            stack.extend(reversed(cells))
        elif element.supportsService("com.sun.star.text.Paragraph"):
            lines.append(paragraph_text(element))
    return "".join(line + "\n" for line in lines)

results = {}
for path in request["files"]:
    entry = {}
    for mode, command in (("accepted", ".uno:AcceptAllTrackedChanges"), ("rejected", ".uno:RejectAllTrackedChanges")):
        try:
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, hidden())
            dispatcher.executeDispatch(doc.getCurrentController().getFrame(), command, "", 0, ())
            entry[mode] = body_text(doc)
            doc.close(True)
        except Exception as e:
            entry[mode + "_error"] = str(e)
    results[path] = entry
try:
    desktop.terminate()
except Exception:
    pass
office.wait(timeout=60)
json.dump(results, sys.stdout)
'''


def ensure_libreoffice():
    def ready():
        if not shutil.which("soffice") or not os.path.exists(SYSTEM_PYTHON):
            return False
        return subprocess.run([SYSTEM_PYTHON, "-c", "import uno"], capture_output=True).returncode == 0

    if not ready():
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        print(f"installing {' '.join(PACKAGES)} with apt-get (for this script only)", file=sys.stderr)
        subprocess.run([*sudo, "apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run([*sudo, "apt-get", "install", "-y", "-qq", "--no-install-recommends", *PACKAGES], check=True,
                       env=env, stdout=subprocess.DEVNULL)
    if not ready():
        sys.exit("revision_compare_libreoffice: soffice or the UNO bridge is still missing")
    return subprocess.run(["soffice", "--version"], capture_output=True, text=True).stdout.strip()


def load_fixtures():
    found = importlib.util.spec_from_file_location("revision_fixtures", FIXTURES / "revision_fixtures.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def tavro_texts(path, fixtures):
    """tavro's accepted and rejected texts, or None when the document has no tracked
    changes (or does not open)."""
    import tavro

    data = pathlib.Path(path).read_bytes()
    out = {}
    for mode, reject in (("accepted", False), ("rejected", True)):
        try:
            doc = tavro.Document.from_bytes(data)
            if doc._resolve_revisions(reject) == 0:
                return None
            out[mode] = fixtures.document_text(doc.to_bytes())
        except tavro.TavroError as e:
            out[mode + "_error"] = str(e)
    return out


def compared_documents(work, fixtures):
    """Document.compare's result for every generated pair, written into `work`, with the
    edited document's text as the accepted one and the base's as the rejected one."""
    import tavro

    found = importlib.util.spec_from_file_location("test_compare", ROOT / "tests" / "python" / "test_compare.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    out = {}
    for name, (base_bytes, edited_bytes) in sorted(module.PAIRS.items()):
        base = tavro.Document.from_bytes(base_bytes)
        edited = tavro.Document.from_bytes(edited_bytes)
        path = pathlib.Path(work) / f"compared_{name}.docx"
        try:
            base.compare(edited, "Reviewer", module.AT)
        except tavro.TavroError as e:
            out[str(path)] = {"accepted_error": str(e), "rejected_error": str(e)}
            continue
        path.write_bytes(base.to_bytes())
        out[str(path)] = {"accepted": fixtures.document_text(edited.to_bytes()),
                          "rejected": fixtures.document_text(tavro.Document.from_bytes(base_bytes).to_bytes())}
    return out


def loose(text):
    return [line.strip() for line in text.split("\n") if line.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--limit", type=int, default=0, help="at most this many corpus documents")
    parser.add_argument("--show", type=int, default=3, help="differences shown in full")
    parser.add_argument("--compared", action="store_true", help="also the results of Document.compare")
    args = parser.parse_args()

    version = ensure_libreoffice()
    fixtures = load_fixtures()
    candidates = sorted(FIXTURES.glob("ok_*.docx"))
    corpus = sorted(args.corpus.glob("*.docx")) if args.corpus.is_dir() else []
    if args.limit:
        corpus = corpus[:args.limit]
    ours = {}
    for path in candidates + corpus:
        texts = tavro_texts(path, fixtures)
        if texts is not None:
            ours[str(path.resolve())] = texts
    print(f"{version}; {len(ours)} documents with tracked changes "
          f"({sum(1 for p in ours if p.startswith(str(FIXTURES)))} fixtures)")

    with tempfile.TemporaryDirectory(prefix="tavro-revisions-") as work:
        if args.compared:
            compared = compared_documents(work, fixtures)
            ours.update(compared)
            print(f"{len(compared)} compared pairs")
        worker = pathlib.Path(work) / "worker.py"
        worker.write_text(WORKER)
        request = {"files": [p for p, texts in ours.items() if "accepted" in texts or "rejected" in texts], "profile": (pathlib.Path(work) / "profile").as_uri(),
                   "pipe": f"tavro_revisions_{os.getpid()}"}
        run = subprocess.run([SYSTEM_PYTHON, str(worker)], input=json.dumps(request), capture_output=True, text=True,
                             timeout=3600)
        if run.returncode != 0:
            sys.exit(f"LibreOffice worker failed: {run.stderr.strip()[-2000:]}")
        theirs = json.loads(run.stdout)

    totals = {mode: [0, 0, 0] for mode in ("accepted", "rejected")}  # exact, loose, compared
    shown = 0
    for path, mine in ours.items():
        other = theirs.get(path, {})
        for mode in ("accepted", "rejected"):
            if mode not in mine or mode not in other:
                print(f"  {pathlib.Path(path).name} {mode}: tavro {mine.get(mode + '_error', 'ok')}; "
                      f"LibreOffice {other.get(mode + '_error', 'ok')}")
                continue
            totals[mode][2] += 1
            exact = mine[mode] == other[mode]
            similar = loose(mine[mode]) == loose(other[mode])
            totals[mode][0] += exact
            totals[mode][1] += similar
            if not similar:
                print(f"  differs ({mode}): {pathlib.Path(path).name}")
                if shown < args.show:
                    shown += 1
                    print(f"    tavro:       {mine[mode][:300]!r}\n    LibreOffice: {other[mode][:300]!r}")
    for mode, (exact, similar, compared) in totals.items():
        print(f"{mode}: {exact}/{compared} exactly equal, {similar}/{compared} equal paragraph by paragraph")


if __name__ == "__main__":
    main()
