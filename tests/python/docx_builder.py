"""Small .docx packages built in memory for the binding's tests."""

import io
import struct
import zipfile
import zlib

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"
STYLES_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"
OFFICE_DOCUMENT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
STYLES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"
NUMBERING_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"
NUMBERING = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering"


def document_xml(body, declarations=""):
    """The main part around `body`; `declarations` adds namespace declarations to its root."""
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<w:document xmlns:w="{W}" xmlns:r="{R}"{declarations}><w:body>{body}</w:body></w:document>')


def styles_xml(styles):
    return f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w="{W}">{styles}</w:styles>'


def package(body="<w:p/>", styles=None, document=None, extra=(), main_type=MAIN_TYPE, numbering=None,
            parts=(), main_relationships=""):
    """The bytes of a package whose main part holds `body` (or the whole `document`
    text), with a styles part when `styles` is given, a numbering part of the
    `numbering` children when that is given, the (name, bytes) entries of `extra`
    added as they are, and each (relationship id, relationship type, part name under
    word/, content type, bytes) of `parts` related to the main part, and the
    `<Relationship>` elements of `main_relationships` added to the main part's."""
    overrides = f'<Override PartName="/word/document.xml" ContentType="{main_type}"/>'
    main_rels = main_relationships
    for rel_id, rel_type, name, content_type, _ in parts:
        overrides += f'<Override PartName="/word/{name}" ContentType="{content_type}"/>'
        main_rels += f'<Relationship Id="{rel_id}" Type="{rel_type}" Target="{name}"/>'
    if styles is not None:
        overrides += f'<Override PartName="/word/styles.xml" ContentType="{STYLES_TYPE}"/>'
        main_rels += f'<Relationship Id="rId1" Type="{STYLES}" Target="styles.xml"/>'
    if numbering is not None:
        overrides += f'<Override PartName="/word/numbering.xml" ContentType="{NUMBERING_TYPE}"/>'
        main_rels += f'<Relationship Id="rIdNumbering" Type="{NUMBERING}" Target="numbering.xml"/>'
    entries = [
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8"?>'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         f'<Default Extension="xml" ContentType="application/xml"/>{overrides}</Types>'),
        ("_rels/.rels",
         '<?xml version="1.0" encoding="UTF-8"?>'
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" Target="word/document.xml"/></Relationships>'),
        ("word/document.xml", document if document is not None else document_xml(body)),
        ("word/_rels/document.xml.rels",
         '<?xml version="1.0" encoding="UTF-8"?>'
         f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{main_rels}'
         '</Relationships>'),
    ]
    if styles is not None:
        entries.append(("word/styles.xml", styles_xml(styles)))
    if numbering is not None:
        entries.append(("word/numbering.xml",
                        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                        f'<w:numbering xmlns:w="{W}">{numbering}</w:numbering>'))
    entries.extend((f"word/{name}", data) for _, _, name, _, data in parts)
    entries.extend(extra)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return out.getvalue()


def png(width=4, height=4, rgb=b"\xff\x00\x00"):
    """A small opaque PNG of one colour (red unless `rgb` says otherwise)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + rgb * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
