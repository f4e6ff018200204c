#!/usr/bin/env python3
"""Runs the include check over a small tree with one fault of each kind and compares
what it reports; the real tree is checked by every build."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
script = sys.argv[1]
run = subprocess.run([sys.executable, script, os.path.join(here, "rules.txt"), os.path.join(here, "src")],
                     capture_output=True, text=True)
expected = {
    "high/base/a.h: includes high/top/b.h: high/top stands above high/base",
    "high/stray/c.h: folder high/stray has no level",
    "high/top/b.h: includes low/detail/internal.h, which low does not make public",
    "low/api.h: includes high/top/b.h, but low does not depend on high",
}
got = set(run.stdout.splitlines())
if run.returncode != 1 or got != expected:
    print("exit", run.returncode)
    print("unexpected:", sorted(got - expected))
    print("missing:", sorted(expected - got))
    sys.exit(1)
