#!/usr/bin/env python3
"""Opens every .docx in the given folders and reports each refusal with its message.

    PYTHONPATH=build/dev/python-path python3 scripts/open_all.py ../shared/corpus [MORE_DIRS...]

(scripts/pytest-build lays out build/dev/python-path.) Prints one FAIL line per refused
file and the count last; the exit status is 1 when any file was refused.
"""
import pathlib
import sys

import tavro


def main(folders):
    refused = total = 0
    for folder in folders:
        for path in sorted(pathlib.Path(folder).glob("*.docx")):
            total += 1
            try:
                tavro.Document.open(str(path))
            except tavro.TavroError as e:
                refused += 1
                print(f"FAIL {path.name}: {type(e).__name__}: {e}")
    print(f"{refused} of {total} refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
