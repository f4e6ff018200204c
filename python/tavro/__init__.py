"""tavro: read, edit and save .docx word-processing documents.

The native core lives in the extension module ``tavro._tavro``; this package
re-exports its classes and adds the pure-Python parts (exceptions, value types,
enumerations) that the core looks up by name when it raises or converts.
"""

from . import _tavro
from ._tavro import *  # noqa: F401,F403
from .enum import WD_ALIGN_PARAGRAPH, WD_CELL_VERTICAL_ALIGNMENT, WD_TABLE_ALIGNMENT, WD_UNDERLINE
from .errors import LayoutError, PackageError, StaleElementError, TavroError, XmlError
from .shared import Cm, Emu, Inches, Length, Mm, Pt, RGBColor, Twips

__all__ = list(getattr(_tavro, "__all__", ())) + [
    "TavroError", "PackageError", "XmlError", "LayoutError", "StaleElementError",
    "Length", "Inches", "Cm", "Mm", "Pt", "Twips", "Emu", "RGBColor",
    "WD_ALIGN_PARAGRAPH", "WD_TABLE_ALIGNMENT", "WD_CELL_VERTICAL_ALIGNMENT", "WD_UNDERLINE",
]
