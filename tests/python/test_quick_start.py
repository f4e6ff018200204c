"""The README's quick start: its example command, taken from README.md as written, runs
against the sample document kept in samples/ and does what the README says."""

import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

import docx_builder

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "samples" / "sample.docx"
W = "{%s}" % docx_builder.W


def quick_start_command():
    """The one shell block of the Quick start section that runs .venv/bin/python."""
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    section = readme.split("## Quick start", 1)[1].split("\n## ", 1)[0]
    blocks = [b for b in re.findall(r"```sh\n(.*?)```", section, re.S) if ".venv/bin/python" in b]
    assert len(blocks) == 1, blocks
    return blocks[0]


def paragraph_texts(path):
    """The body paragraphs' texts, read with the standard library alone."""
    with zipfile.ZipFile(path) as archive:
        body = ET.fromstring(archive.read("word/document.xml")).find(W + "body")
    return ["".join(t.text or "" for t in p.iter(W + "t")) for p in body.findall(W + "p")]


def test_the_readme_example_runs_as_written(tmp_path):
    (tmp_path / "samples").mkdir()
    shutil.copy(SAMPLE, tmp_path / "samples")
    # The command names the repository's .venv/bin/python; here that is the interpreter
    # running the tests, which imports the tavro under test.
    python = tmp_path / ".venv" / "bin" / "python"
    python.parent.mkdir(parents=True)
    python.write_text(f'#!/bin/sh\nexec "{sys.executable}" "$@"\n')
    python.chmod(python.stat().st_mode | stat.S_IXUSR)

    ran = subprocess.run(["bash", "-c", quick_start_command()], cwd=tmp_path, env=os.environ.copy(),
                         capture_output=True, text=True, timeout=120)
    assert ran.returncode == 0, ran.stderr
    original = paragraph_texts(SAMPLE)
    assert original  # the sample has something to print
    assert ran.stdout.splitlines() == original
    copy = tmp_path / "samples" / "sample-copy.docx"
    assert paragraph_texts(copy) == original + ["Added by the quick start."]
    assert paragraph_texts(tmp_path / "samples" / "sample.docx") == original  # the sample is left alone


def test_the_sample_is_what_its_script_makes(tmp_path):
    script = tmp_path / "make_sample.py"
    shutil.copy(ROOT / "samples" / "make_sample.py", script)
    subprocess.run([sys.executable, str(script)], check=True, env=os.environ.copy(), timeout=120)
    assert (tmp_path / "sample.docx").read_bytes() == SAMPLE.read_bytes()
