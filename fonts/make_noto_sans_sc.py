#!/usr/bin/env python3
"""Makes fonts/NotoSansSC-Subset.otf, the built-in Simplified Chinese face.

Run once, by hand, when the face is to be remade (the output is committed):

    python3 -m venv /tmp/ftvenv && /tmp/ftvenv/bin/pip install fonttools
    /tmp/ftvenv/bin/python fonts/make_noto_sans_sc.py \
        /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc fonts/NotoSansSC-Subset.otf

The source is the Simplified Chinese face of Debian's fonts-noto-cjk collection. The
full face is 16 MB; the module carries only the characters a Chinese text needs most:
level 1 of GB 2312 (the 3755 commonest hanzi, which the standard orders by frequency
class), its punctuation and symbol rows, CJK Symbols and Punctuation and the halfwidth
and fullwidth forms. Hinting is dropped: the layout reads outlines and metrics only.
The name table is rewritten so that the face declares the family "Noto Sans SC": the
family it is looked up by is the one its own name table holds.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

SC_FACE_INDEX = 2  # order of the collection: JP, KR, SC, TC, HK, then the Mono faces
FAMILY = "Noto Sans SC"


def gb2312_characters():
    chars = set()
    # Rows 1-9: punctuation, digits, Latin, kana, Greek, Cyrillic, pinyin, box drawing.
    # Rows 16-55: level 1 hanzi. Each row has 94 cells.
    for row in list(range(1, 10)) + list(range(16, 56)):
        for cell in range(1, 95):
            try:
                chars.update(bytes([0xA0 + row, 0xA0 + cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def main(source, target):
    font = TTCollection(source).fonts[SC_FACE_INDEX]
    chars = gb2312_characters()
    chars.update(chr(c) for c in range(0x20, 0x7F))      # ASCII
    chars.update(chr(c) for c in range(0x3000, 0x3040))  # CJK Symbols and Punctuation
    chars.update(chr(c) for c in range(0xFF00, 0xFFF0))  # Halfwidth and Fullwidth Forms
    options = subset.Options()
    options.hinting = False
    options.desubroutinize = False
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)

    name = font["name"]
    postscript = "NotoSansSC-Regular"
    for record in list(name.names):
        if record.nameID in (1, 16):
            name.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 4:
            name.setName(FAMILY + " Regular", 4, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            name.setName(postscript, 6, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 3:
            name.setName("2.004;GOOG;" + postscript + ";subset", 3, record.platformID,
                         record.platEncID, record.langID)
    # The localised family names of the collection (Japanese, Chinese) would name the
    # face after the collection; only the renamed English records stay.
    name.names = [r for r in name.names
                  if r.nameID not in (1, 4, 16, 17) or r.langID in (0, 0x409)]
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        top.FullName = FAMILY + " Regular"
        top.FamilyName = FAMILY
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_noto_sans_sc.py SOURCE.ttc TARGET.otf")
    main(sys.argv[1], sys.argv[2])
