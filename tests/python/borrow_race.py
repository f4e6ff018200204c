"""Calls on a document made while another thread writes it (and so holds its exclusive
borrow with the interpreter lock released)."""

import random
import threading

from tavro import _tavro as t

from docx_builder import package


def slow_to_write(body):
    """A document of `body` that takes a while to write: 24 MiB of media that do not
    compress."""
    noise = random.Random(7).randbytes(24 << 20)
    return t.Document.from_bytes(package(body, extra=[("word/media/noise.bin", noise)]))


def runtime_errors_while_writing(doc, calls):
    """Runs doc.to_bytes() on another thread and meanwhile tries each of `calls` (name
    to function) again and again until it raises RuntimeError; the messages of those
    that did, by name. This thread runs only because the writer released the lock."""
    worker = threading.Thread(target=doc.to_bytes)
    worker.start()
    failed = {}
    while worker.is_alive() and len(failed) < len(calls):
        for name, call in calls.items():
            if name in failed:
                continue
            try:
                call()
            except RuntimeError as error:
                failed[name] = str(error)
    worker.join()
    return failed
