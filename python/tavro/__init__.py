"""tavro: read, edit and save .docx word-processing documents.

The native core lives in the extension module ``tavro._tavro``; this package
re-exports its classes and adds the pure-Python pieces (exceptions, value types,
enumerations) that the core looks up by name.
"""

from . import _tavro
from ._tavro import *  # noqa: F401,F403

__all__ = list(getattr(_tavro, "__all__", ()))
