"""The enumerations that formatting properties read and accept.

The native core makes a member from its integer value, so the values are fixed:
tests/python/test_enum.py checks them against the core's own code tables.
"""

import enum


class WD_ALIGN_PARAGRAPH(enum.IntEnum):
    LEFT = 0
    CENTER = 1
    RIGHT = 2
    JUSTIFY = 3


class WD_TABLE_ALIGNMENT(enum.IntEnum):
    LEFT = 0
    CENTER = 1
    RIGHT = 2


class WD_CELL_VERTICAL_ALIGNMENT(enum.IntEnum):
    TOP = 0
    CENTER = 1
    BOTTOM = 3


class WD_UNDERLINE(enum.IntEnum):
    NONE = 0
    SINGLE = 1
    WORDS = 2
    DOUBLE = 3
    DOTTED = 4
    THICK = 6
    DASH = 7
    DOT_DASH = 9
    DOT_DOT_DASH = 10
    WAVY = 11
