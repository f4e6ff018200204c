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
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "samples" / "sample.docx"
W = "{%s}" % docx_builder.W


def quick_start_block(pdf):
    """The one shell block of the Quick start section that runs .venv/bin/python and
    writes a PDF file (pdf true), or the one that does not."""
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    section = readme.split("## Quick start", 1)[1].split("\n## ", 1)[0]
    blocks = [b for b in re.findall(r"```sh\n(.*?)```", section, re.S)
              if ".venv/bin/python" in b and ("to_pdf" in b) == pdf]
    assert len(blocks) == 1, blocks
    return blocks[0]


def run_in_copy_of_samples(tmp_path, command):
    """Runs a README command from a directory that holds a copy of the sample and a
    .venv/bin/python, as the repository's root does."""
    (tmp_path / "samples").mkdir()
    shutil.copy(SAMPLE, tmp_path / "samples")
    # The command names the repository's .venv/bin/python; here that is the interpreter
    # running the tests, which imports the tavro under test.
    python = tmp_path / ".venv" / "bin" / "python"
    python.parent.mkdir(parents=True)
    python.write_text(f'#!/bin/sh\nexec "{sys.executable}" "$@"\n')
    python.chmod(python.stat().st_mode | stat.S_IXUSR)
    return subprocess.run(["bash", "-c", command], cwd=tmp_path, env=os.environ.copy(),
                          capture_output=True, text=True, timeout=120)


def paragraph_texts(path):
    """The body paragraphs' texts, read with the standard library alone."""
    with zipfile.ZipFile(path) as archive:
        body = ET.fromstring(archive.read("word/document.xml")).find(W + "body")
    return ["".join(t.text or "" for t in p.iter(W + "t")) for p in body.findall(W + "p")]


def test_the_readme_example_runs_as_written(tmp_path):
    ran = run_in_copy_of_samples(tmp_path, quick_start_block(pdf=False))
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


def test_the_readme_pdf_command_writes_a_valid_pdf(tmp_path):
    ran = run_in_copy_of_samples(tmp_path, quick_start_block(pdf=True))
    assert ran.returncode == 0, ran.stderr
    pdf = tmp_path / "samples" / "sample.pdf"
    assert pdf.read_bytes().startswith(b"%PDF-1.7")
    if shutil.which("qpdf") is None:
        pytest.skip("qpdf is not installed (scripts/setup installs it)")
    check = subprocess.run(["qpdf", "--check", str(pdf)], capture_output=True, text=True, timeout=120)
    assert check.returncode == 0, check.stdout + check.stderr
