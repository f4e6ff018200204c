"""The exceptions of tavro.

The native core raises these by name: it imports this package and reads the class
at the moment it raises, so every class here takes exactly one message.
"""


class TavroError(Exception):
    """A document could not be read, changed or written."""

    def __init__(self, message):
        super().__init__(message)


class PackageError(TavroError):
    """The package (ZIP archive, parts, relationships) or the file is unusable."""


class XmlError(TavroError):
    """A part holds XML that cannot be read as WordprocessingML."""


class LayoutError(TavroError):
    """Laying out, rendering or exporting the document failed."""


class StaleElementError(TavroError):
    """A handle was used after a structural change to its document."""
