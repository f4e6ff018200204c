"""Value types shared by the native core and its callers: lengths and colours."""

import re

EMU_PER_INCH = 914400
EMU_PER_CM = 360000
EMU_PER_MM = 36000
EMU_PER_PT = 12700
EMU_PER_TWIP = 635


class Length(int):
    """A length as an integer number of English Metric Units (914400 per inch).

    The native core builds one from an EMU count; Inches, Cm, Mm, Pt, Twips and Emu
    build one from other units. Any integer (a Length too) is accepted where a
    length is set.
    """

    __slots__ = ()

    def __new__(cls, emu):
        return super().__new__(cls, emu)

    @property
    def emu(self):
        return int(self)

    @property
    def inches(self):
        return self / EMU_PER_INCH

    @property
    def cm(self):
        return self / EMU_PER_CM

    @property
    def mm(self):
        return self / EMU_PER_MM

    @property
    def pt(self):
        return self / EMU_PER_PT

    @property
    def twips(self):
        return int(self) // EMU_PER_TWIP

    def __repr__(self):
        return f"{type(self).__name__}({int(self)})"


class _Unit(Length):
    """A Length given in another unit, rounded to the nearest EMU (so that 1.1 inches
    does not come out one EMU short)."""

    __slots__ = ()
    _emu_per_unit = 1

    def __new__(cls, value):
        return Length.__new__(cls, int(round(value * cls._emu_per_unit)))


class Inches(_Unit):
    __slots__ = ()
    _emu_per_unit = EMU_PER_INCH


class Cm(_Unit):
    __slots__ = ()
    _emu_per_unit = EMU_PER_CM


class Mm(_Unit):
    __slots__ = ()
    _emu_per_unit = EMU_PER_MM


class Pt(_Unit):
    __slots__ = ()
    _emu_per_unit = EMU_PER_PT


class Twips(_Unit):
    __slots__ = ()
    _emu_per_unit = EMU_PER_TWIP


class Emu(_Unit):
    __slots__ = ()


_HEX_COLOR = re.compile(r"[0-9A-Fa-f]{6}")


class RGBColor(tuple):
    """A colour as the tuple (red, green, blue) of integers from 0 to 255."""

    __slots__ = ()

    def __new__(cls, r, g, b):
        for channel in (r, g, b):
            if not isinstance(channel, int) or isinstance(channel, bool) or not 0 <= channel <= 255:
                raise ValueError(f"RGBColor channels must be integers from 0 to 255, got {channel!r}")
        return super().__new__(cls, (r, g, b))

    @classmethod
    def from_string(cls, rgb_hex_str):
        """The colour of a six-digit hexadecimal text such as "3C2F80"."""
        if not isinstance(rgb_hex_str, str) or not _HEX_COLOR.fullmatch(rgb_hex_str):
            raise ValueError(f"invalid RGB colour: {rgb_hex_str!r}")
        return cls(int(rgb_hex_str[0:2], 16), int(rgb_hex_str[2:4], 16), int(rgb_hex_str[4:6], 16))

    def __str__(self):
        return "%02X%02X%02X" % self

    def __repr__(self):
        return "RGBColor(0x%02x, 0x%02x, 0x%02x)" % self
