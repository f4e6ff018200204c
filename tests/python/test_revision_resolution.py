"""Document._resolve_revisions, the private member the tests and benchmarks use to
accept or reject every tracked revision: the generated fixtures of each revision kind
against their expected texts, the revision counter, and the corpus documents with
tracked changes."""

import importlib.util
import pathlib

import pytest

import tavro

FIXTURES_DIR = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "revision"


def load_revision_fixtures():
    found = importlib.util.spec_from_file_location("revision_fixtures", FIXTURES_DIR / "revision_fixtures.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


fixtures = load_revision_fixtures()


def test_committed_fixtures_match_their_generator():
    for name, (_, _, accepted, rejected) in fixtures.FIXTURES.items():
        assert (FIXTURES_DIR / f"ok_{name}.docx").read_bytes() == fixtures.docx(name), name
        assert (FIXTURES_DIR / f"ok_{name}.accepted.txt").read_text() == accepted, name
        assert (FIXTURES_DIR / f"ok_{name}.rejected.txt").read_text() == rejected, name


@pytest.mark.parametrize("reject", [False, True], ids=["accept", "reject"])
@pytest.mark.parametrize("name", sorted(fixtures.FIXTURES))
def test_fixture_resolves_to_its_expected_text(name, reject):
    doc = tavro.Document.from_bytes((FIXTURES_DIR / f"ok_{name}.docx").read_bytes())
    assert doc._resolve_revisions(reject) > 0
    saved = doc.to_bytes()
    expected = fixtures.FIXTURES[name][3 if reject else 2]
    assert fixtures.document_text(saved) == expected
    reopened = tavro.Document.from_bytes(saved)
    assert reopened._resolve_revisions(reject) == 0


def test_handles_go_stale_only_when_something_was_resolved():
    plain = tavro.Document.from_bytes(fixtures.docx("run_insertion"))
    plain._resolve_revisions()
    paragraph = plain.paragraphs[0]
    assert plain._resolve_revisions(reject=True) == 0
    assert paragraph.text == "Keep new end"

    marked = tavro.Document.from_bytes(fixtures.docx("run_insertion"))
    paragraph = marked.paragraphs[0]
    assert marked._resolve_revisions(reject=True) == 1
    with pytest.raises(tavro.StaleElementError):
        paragraph.text
    assert marked.paragraphs[0].text == "Keep end"


@pytest.mark.parametrize("bad", ["yes", 1, None])
def test_reject_must_be_a_bool(bad):
    doc = tavro.Document.from_bytes(fixtures.docx("run_insertion"))
    with pytest.raises(TypeError):
        doc._resolve_revisions(bad)
    assert doc._resolve_revisions(False) == 1


def test_a_failed_resolution_leaves_the_document():
    # The body's last paragraph cannot lose its mark: only the final section follows it.
    body = (fixtures.para(fixtures.run("x"), mark=fixtures.rev("del", 1)) +
            '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>')
    fixtures.FIXTURES["_last_mark"] = (body, {}, "", "")
    try:
        data = fixtures.docx("_last_mark")
    finally:
        del fixtures.FIXTURES["_last_mark"]
    doc = tavro.Document.from_bytes(data)
    before = doc.to_bytes()
    with pytest.raises(tavro.TavroError, match="paragraph mark removal requires an adjacent paragraph"):
        doc._resolve_revisions()
    assert doc.to_bytes() == before


def test_corpus_documents_with_tracked_changes(corpus_document):
    data = corpus_document.read_bytes()
    try:
        doc = tavro.Document.from_bytes(data)
    except tavro.TavroError:
        pytest.skip("does not open")
    accepted = tavro.Document.from_bytes(data)
    if accepted._resolve_revisions(False) == 0:
        pytest.skip("no tracked changes")
    assert doc._resolve_revisions(True) > 0
    for resolved in (accepted, doc):
        reopened = tavro.Document.from_bytes(resolved.to_bytes())
        assert reopened._resolve_revisions(False) == 0
