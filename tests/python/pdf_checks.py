"""Outside checks of a PDF that to_pdf wrote, with the tools that are installed."""

import shutil
import subprocess


def checked_pdf_text(pdf, path):
    """Writes `pdf` to `path`, asserts that `qpdf --check` passes it when qpdf is
    installed, and returns the text pdftotext reads from it, or None without pdftotext."""
    path.write_bytes(pdf)
    if shutil.which("qpdf"):
        run = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    if not shutil.which("pdftotext"):
        return None
    return subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True).stdout
