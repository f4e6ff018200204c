"""The extension module's entry point, as Python sees it."""

import subprocess
import sys
import textwrap

import tavro
import tavro._tavro as native


def test_stable_abi_build():
    assert native.__file__.endswith(".abi3.so")


def test_module_doc_is_empty_string():
    assert native.__doc__ == ""
    assert native.__name__ == "tavro._tavro"


def test_package_reexports_module_names():
    assert tavro._tavro is native
    assert tavro.__all__ == list(getattr(native, "__all__", ()))


def _run(code):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=60)


def test_second_import_returns_same_module():
    proc = _run("""
        import importlib, sys
        import tavro._tavro as a
        import tavro._tavro as b
        assert a is b
        del sys.modules["tavro._tavro"]
        c = importlib.import_module("tavro._tavro")
        assert c.__doc__ == ""
        print("ok")
    """)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "ok"


SUB_INTERPRETER_CODE = """
try:
    import tavro._tavro
    outcome = "imported"
except ImportError as exc:
    outcome = "ImportError: " + str(exc)
assert outcome.startswith("ImportError"), outcome
"""


def test_sub_interpreter_import_is_refused():
    # The module keeps process-wide state, so only the main interpreter may load it.
    proc = _run(f"""
        try:
            import _interpreters as interpreters  # Python 3.13 and later
        except ImportError:
            import _xxsubinterpreters as interpreters
        interp = interpreters.create()
        # run_string raises (3.11, 3.12) or returns the exception (3.13+) on failure.
        result = interpreters.run_string(interp, {SUB_INTERPRETER_CODE!r})
        assert result is None, result
        print("refused")
    """)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "refused"
