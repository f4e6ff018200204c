#!/usr/bin/env python3
"""Compares the entry texts of our table-of-contents rebuild with those of LibreOffice's
"update all indexes", document by document: the corpus documents that hold a table of
contents and a few generated ones.

LibreOffice is an outside anchor only: this script drives it headless through its own
Python bridge (installing python3-uno with apt-get when it is missing) and is never run
in CI or by the tests.

    bench/toc_compare_libreoffice.py [--corpus DIR] [--keep DIR]

Prints one line per document: the number of entries each side wrote, whether the
texts agree, and the first difference when they do not. Exit status 0 when every
document agrees, 1 otherwise.
"""

import argparse
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "python"))

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TOC_INSTRUCTION = re.compile(r'(<w:instrText[^>]*>\s*TOC\b|w:instr="\s*TOC\b)')
SYSTEM_PYTHON = "/usr/bin/python3"

# Run by the system Python, which has LibreOffice's bridge: loads each document, updates
# every index and stores it again as .docx.
UNO_SCRIPT = r'''
import sys, time, uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p

pipe = sys.argv[1]
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(100):
    try:
        ctx = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        break
    except Exception:
        time.sleep(0.2)
else:
    sys.exit("libreoffice did not answer")
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
for src, dst in zip(sys.argv[2::2], sys.argv[3::2]):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0, (prop("Hidden", True),))
    indexes = doc.getDocumentIndexes()
    for i in range(indexes.getCount()):
        indexes.getByIndex(i).update()
    doc.storeToURL(uno.systemPathToFileUrl(dst), (prop("FilterName", "MS Word 2007 XML"),))
    doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
'''


def ensure_bridge():
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import uno"], capture_output=True)
    if probe.returncode == 0:
        return
    if not shutil.which("soffice"):
        packages = ["libreoffice-writer-nogui", "python3-uno"]
    else:
        packages = ["python3-uno"]
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends"] + packages, check=True)


def toc_documents(corpus):
    found = []
    for path in sorted(pathlib.Path(corpus).glob("*.docx")):
        try:
            with zipfile.ZipFile(path) as z:
                xml = z.read("word/document.xml").decode("utf-8", "replace")
        except (KeyError, zipfile.BadZipFile):
            continue
        if TOC_INSTRUCTION.search(xml):
            found.append(path)
    return found


def generated_documents(directory):
    """A few documents of our own: three heading levels with \\o, \\t with a custom style, and
    numbered headings (their labels)."""
    from docx_builder import package
    styles = "".join(
        f'<w:style w:type="paragraph" w:styleId="Heading{n}"><w:name w:val="heading {n}"/>'
        f'<w:pPr><w:outlineLvl w:val="{n - 1}"/></w:pPr></w:style>' for n in (1, 2, 3)
    ) + '<w:style w:type="paragraph" w:styleId="MyStyle"><w:name w:val="My Style"/></w:style>'

    def field(instruction):
        return ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">'
                f'{instruction}</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>'
                '<w:r><w:t>stale</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')

    def para(style, text, brk=False):
        return (f'<w:p><w:pPr><w:pStyle w:val="{style}"/>{"<w:pageBreakBefore/>" if brk else ""}</w:pPr>'
                f'<w:r><w:t>{text}</w:t></w:r></w:p>')

    outline = "".join(para(f"Heading{1 + i % 3}", f"Topic {i:02d}", i % 4 == 0) for i in range(30))
    custom = para("Heading1", "One", True) + para("MyStyle", "Mine") + para("Heading2", "Two")
    numbering = ('<w:abstractNum w:abstractNumId="0">' + "".join(
        f'<w:lvl w:ilvl="{k}"><w:start w:val="1"/><w:numFmt w:val="decimal"/>'
        f'<w:lvlText w:val="{".".join(f"%{j + 1}" for j in range(k + 1))}."/></w:lvl>' for k in range(3))
        + '</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>')
    numbered = "".join(
        f'<w:p><w:pPr><w:pStyle w:val="Heading{1 + i % 3}"/><w:numPr><w:ilvl w:val="{i % 3}"/>'
        f'<w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Numbered {i:02d}</w:t></w:r></w:p>' for i in range(9))
    made = []
    for name, body, extra in [("generated_outline.docx", field(' TOC \\o "1-3" \\h ') + outline, None),
                              ("generated_custom_style.docx", field(' TOC \\o "1-1" \\t "My Style,2" ') + custom, None),
                              ("generated_numbered.docx", field(' TOC \\o "1-3" ') + numbered, numbering)]:
        path = directory / name
        path.write_bytes(package(body, styles=styles, numbering=extra))
        made.append(path)
    return made


def entry_texts(data):
    """The texts of the table-of-contents entry paragraphs: paragraphs styled TOC1..TOC9
    (ours) or Contents 1..10 (LibreOffice's names), with the page number and the tab
    before it left out."""
    z = zipfile.ZipFile(io.BytesIO(data))
    styles = {}
    if "word/styles.xml" in z.namelist():
        for s in ET.fromstring(z.read("word/styles.xml")).iter(f"{{{W}}}style"):
            name = s.find(f"{{{W}}}name")
            styles[s.get(f"{{{W}}}styleId")] = name.get(f"{{{W}}}val") if name is not None else ""
    root = ET.fromstring(z.read("word/document.xml"))
    texts = []
    for p in root.iter(f"{{{W}}}p"):
        style = p.find(f"{{{W}}}pPr/{{{W}}}pStyle")
        if style is None:
            continue
        sid = style.get(f"{{{W}}}val", "")
        name = styles.get(sid, sid)
        if not (re.fullmatch(r"TOC\d", sid) or re.fullmatch(r"(?i)(toc|contents) ?\d+", name or "")):
            continue
        text = ""
        for child in p:
            if child.tag == f"{{{W}}}pPr":
                continue
            for el in child.iter():
                if el.tag == f"{{{W}}}t":
                    text += el.text or ""
                elif el.tag == f"{{{W}}}tab":
                    text += "\t"
        if "\t" in text:
            text = text.rsplit("\t", 1)[0]
        else:
            text = re.sub(r"\d+\s*$", "", text)
        text = re.sub(r"\s+", " ", text.replace("\t", " ")).strip()
        if text:
            texts.append(text)
    return texts


def ours(path):
    import tavro
    doc = tavro.Document.from_bytes(path.read_bytes())
    doc.rebuild_toc()
    return entry_texts(doc.to_bytes())


def theirs(paths, out_dir):
    ensure_bridge()
    profile = pathlib.Path(tempfile.mkdtemp(prefix="lo-profile-"))
    pipe = f"tavro_toc_{os.getpid()}"
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               f"-env:UserInstallation={profile.as_uri()}", f"--accept=pipe,name={pipe};urp;"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pairs = []
        for p in paths:
            pairs += [str(p), str(out_dir / ("lo_" + p.name))]
        script = out_dir / "update_indexes.py"
        script.write_text(UNO_SCRIPT)
        subprocess.run([SYSTEM_PYTHON, str(script), pipe] + pairs, check=True, timeout=600)
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)
    return {p: entry_texts((out_dir / ("lo_" + p.name)).read_bytes()) for p in paths}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--corpus", default=str(ROOT.parent / "shared" / "corpus"))
    parser.add_argument("--keep", help="keep LibreOffice's output documents in this folder")
    args = parser.parse_args()
    work = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp(prefix="toc-compare-"))
    work.mkdir(parents=True, exist_ok=True)
    paths = toc_documents(args.corpus) + generated_documents(work)
    reference = theirs(paths, work)
    agree = True
    for path in paths:
        mine = ours(path)
        other = reference[path]
        same = mine == other
        agree = agree and same
        line = f"{path.name}: ours {len(mine)}, LibreOffice {len(other)}: {'same' if same else 'DIFFERENT'}"
        if not same:
            for k in range(max(len(mine), len(other))):
                a = mine[k] if k < len(mine) else None
                b = other[k] if k < len(other) else None
                if a != b:
                    line += f"\n    first difference at entry {k}: ours {a!r}, LibreOffice {b!r}"
                    break
        print(line)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if agree else 1


if __name__ == "__main__":
    sys.exit(main())
