"""The module's own operator new (src/python/module_allocator.cpp): it stays inside the
module, and blocks made on one thread may be released on any other, after the thread
that made them ended, and in a forked child."""

import os
import shutil
import signal
import subprocess
import threading

import pytest

import tavro
from tavro import _tavro
from docx_builder import package

BODY = "".join(f"<w:p><w:r><w:t>paragraph {i} with a text long enough to leave the short-string room</w:t></w:r></w:p>"
               for i in range(200))


def edited_bytes(doc):
    doc.add_paragraph("A paragraph added on another thread than the open's.")
    return doc.to_bytes()


def reference_bytes():
    return edited_bytes(tavro.Document.from_bytes(package(body=BODY)))


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm")
def test_the_module_exports_its_init_function_alone():
    # An operator new, or a part of the C++ library, in the dynamic symbol table would
    # let other libraries of the process bind to it.
    listed = subprocess.run(["nm", "-D", "--defined-only", _tavro.__file__], capture_output=True, text=True,
                            check=True).stdout.split("\n")
    names = {line.split()[-1] for line in listed if line.strip()}
    assert names == {"PyInit__tavro"}


def test_blocks_move_between_threads_and_outlive_theirs():
    data = package(body=BODY)
    expected = reference_bytes()
    opened = []
    lock = threading.Lock()

    def open_some():
        docs = [tavro.Document.from_bytes(data) for _ in range(4)]
        with lock:
            opened.extend(docs)

    # Opened on threads that have ended by the time the caller edits, saves and drops
    # the documents.
    threads = [threading.Thread(target=open_some) for _ in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(opened) == 24
    assert all(edited_bytes(doc) == expected for doc in opened[:12])
    del opened[:12]

    # Opened here, edited and dropped by other threads at once.
    results = []

    def edit_and_drop(docs):
        out = [edited_bytes(doc) for doc in docs]
        docs.clear()
        with lock:
            results.extend(out)

    mine = [tavro.Document.from_bytes(data) for _ in range(12)]
    batches = [opened[i::3] + mine[i::3] for i in range(3)]
    del opened[:], mine[:]
    threads = [threading.Thread(target=edit_and_drop, args=(batch,)) for batch in batches]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 24 and all(r == expected for r in results)


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs fork")
def test_a_forked_child_edits_and_drops_its_parents_documents():
    data = package(body=BODY)
    expected = reference_bytes()
    docs = [tavro.Document.from_bytes(data) for _ in range(3)]
    on_thread = []
    t = threading.Thread(target=lambda: on_thread.append(tavro.Document.from_bytes(data)))
    t.start()
    t.join()
    docs += on_thread
    pid = os.fork()
    if pid == 0:
        ok = False
        try:
            signal.alarm(30)
            ok = all(edited_bytes(doc) == expected for doc in docs)
            docs.clear()
            ok = ok and edited_bytes(tavro.Document.from_bytes(data)) == expected
        finally:
            os._exit(0 if ok else 1)
    _, status = os.waitpid(pid, 0)
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
