"""What the Python tests share: where the real-document corpus is.

The corpus sits beside the repository (../shared/corpus), so a clone alone lacks it.
TAVRO_CORPUS_DIR points the tests elsewhere (a test-only override, read nowhere else).
A test takes the corpus through the `corpus_dir` fixture, or one document at a time
through the `corpus_document` parameter; without the corpus both skip with one message.
"""

import importlib.util
import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The package comparison beside the corpus; tests that need it skip without it.
EQUIV = ROOT.parent / "shared" / "tools" / "docx_equiv.py"


def configured_corpus_dir():
    override = os.environ.get("TAVRO_CORPUS_DIR")
    return pathlib.Path(override) if override else ROOT.parent / "shared" / "corpus"


def corpus_missing_message():
    return (f"needs the shared document corpus, not found at {configured_corpus_dir()} "
            "(set TAVRO_CORPUS_DIR=<dir> to point at it)")


def corpus_documents():
    """The .docx files of the corpus, sorted; none when it is absent."""
    directory = configured_corpus_dir()
    return sorted(directory.glob("*.docx")) if directory.is_dir() else []


@pytest.fixture(scope="session")
def corpus_dir():
    directory = configured_corpus_dir()
    if not directory.is_dir():
        pytest.skip(corpus_missing_message())
    return directory


def pytest_generate_tests(metafunc):
    # One test per corpus document; without the corpus, one skipped test saying why
    # (an empty parameter list would skip with pytest's own words instead).
    if "corpus_document" not in metafunc.fixturenames:
        return
    documents = corpus_documents()
    if documents:
        metafunc.parametrize("corpus_document", documents, ids=[d.name for d in documents])
    else:
        metafunc.parametrize("corpus_document", [
            pytest.param(None, id="no-corpus", marks=pytest.mark.skip(reason=corpus_missing_message()))])


@pytest.fixture
def blank_document():
    """A new blank Document (imported late, so that collecting the tests needs no module)."""
    import tavro
    return tavro.Document()


@pytest.fixture(scope="session")
def equiv():
    """The module docx_equiv, loaded from its file."""
    if not EQUIV.is_file():
        pytest.skip(f"the package comparison {EQUIV} is absent")
    found = importlib.util.spec_from_file_location("docx_equiv", EQUIV)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module
