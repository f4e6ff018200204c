"""README.md as written: each ```python block runs, the blocks under one heading in
order and in one namespace, from a working directory that holds a copy of samples/
(as the repository's root does for a reader); a failure names the block's heading and
its line in README.md. Shell blocks are not run here (test_quick_start.py runs the
quick start's)."""

import pathlib
import re
import shutil
import subprocess
import sys
import traceback

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
README = ROOT / "README.md"
SAMPLES = ROOT / "samples"

HEADING = re.compile(r"(#{1,6}) +(.+?) *#*$")
FENCE = re.compile(r"```(\S*)$")


def readme_sections():
    """(heading, [(language, first line, code)]) per heading, in order, with the code
    blocks under it; fenced lines are never taken for headings."""
    lines = README.read_text(encoding="utf-8").splitlines()
    sections = [("(top)", [])]
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i].strip())
        if fence:
            first = i + 2  # 1-based number of the block's first line
            end = next((j for j in range(i + 1, len(lines)) if lines[j].strip() == "```"), None)
            assert end is not None, f"README.md: the block opened on line {i + 1} is never closed"
            sections[-1][1].append((fence.group(1), first, "\n".join(lines[i + 1:end]) + "\n"))
            i = end + 1
            continue
        heading = HEADING.fullmatch(lines[i])
        if heading:
            sections.append((heading.group(2), []))
        i += 1
    return sections


def python_examples():
    return [(heading, [(line, code) for language, line, code in blocks if language == "python"])
            for heading, blocks in readme_sections()
            if any(language == "python" for language, _, _ in blocks)]


EXAMPLES = python_examples()


def test_the_readme_has_python_examples():
    # Guards the extraction: a change of fence style would otherwise run nothing.
    assert EXAMPLES


@pytest.mark.parametrize("heading, blocks", EXAMPLES, ids=[heading for heading, _ in EXAMPLES])
def test_the_examples_under_each_heading_run_as_written(heading, blocks, tmp_path, monkeypatch):
    shutil.copytree(SAMPLES, tmp_path / "samples")
    monkeypatch.chdir(tmp_path)
    namespace = {"__name__": "__main__"}
    for line, code in blocks:
        # Padded so that a traceback gives the line numbers of README.md.
        compiled = compile("\n" * (line - 1) + code, str(README), "exec")
        failure = None
        try:
            exec(compiled, namespace)
        except Exception:  # an AssertionError of the example as much as an error of tavro
            failure = traceback.format_exc()
        if failure is not None:
            pytest.fail(f'the README example under "{heading}" (README.md line {line}) raised:\n{failure}',
                        pytrace=False)


def test_the_quick_start_sets_up_and_tests_with_the_two_scripts():
    (quick_start,) = [blocks for heading, blocks in readme_sections() if heading == "Quick start"]
    commands = [[line.split("#", 1)[0].strip() for line in code.splitlines() if line.split("#", 1)[0].strip()]
                for language, _, code in quick_start if language == "sh"]
    assert ["scripts/setup", "scripts/test"] in commands


def slug(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped,
    spaces as hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")


def test_links_within_the_readme_reach_a_heading():
    anchors = {slug(heading) for heading, _ in readme_sections()}
    text = README.read_text(encoding="utf-8")
    links = re.findall(r"\]\(#([^)]+)\)", text)
    assert links and set(links) <= anchors, set(links) - anchors


def test_the_guide_sample_is_what_its_script_makes(tmp_path):
    script = tmp_path / "make_guide.py"
    shutil.copy(SAMPLES / "make_guide.py", script)
    subprocess.run([sys.executable, str(script)], check=True, timeout=60)
    assert (tmp_path / "guide.docx").read_bytes() == (SAMPLES / "guide.docx").read_bytes()
