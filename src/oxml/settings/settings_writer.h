// The settings part writer: a CT_Settings (settings.h) into the bytes of
// `word/settings.xml`, on one line.
// Tested by tests/cpp/oxml/settings/settings_writer_test.cpp.
//
// A model read from a part returns its `source` unchanged while its typed settings
// equal those it was read as (settings_as_read). When some were edited, the source is copied with only the elements
// of the changed settings replaced: in place of their first occurrence, or, for a
// setting the part did not have, before the first root child that follows it in the
// schema order. w:compat and w:docVars keep their other children. A model without a
// source (a blank document's) is written from its fields alone.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, write_settings_part(CT_Settings{}));
//
// Linear in the source and the model.
#ifndef TAVRO_OXML_SETTINGS_SETTINGS_WRITER_H_
#define TAVRO_OXML_SETTINGS_SETTINGS_WRITER_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/settings/settings.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Errors: Xml, XmlAttr, Utf8 when an edited model's source must be read again, or an
// edited m:mathPr's recorded sources; InvalidValue "text holds U+XXXX, a character XML
// 1.0 does not allow" when an edited value holds such a character.
[[nodiscard]] Result<std::string, xml::OxmlError> write_settings_part(const CT_Settings& settings);

// An empty element `qualified_name` with the single attribute w:val = `value` (escaped),
// on its own: `<w:defaultTabStop w:val="720"/>`. Error: InvalidValue "text holds U+XXXX,
// a character XML 1.0 does not allow" for such a character in `value`.
[[nodiscard]] Result<std::string, xml::OxmlError> serialize_val_element(std::string_view qualified_name,
                                                                      std::string_view value);

// An empty w:themeFontLang with w:val, w:eastAsia and w:bidi, each only when present, in
// that order. Error: as serialize_val_element, for a character in any of the values.
[[nodiscard]] Result<std::string, xml::OxmlError> serialize_theme_font_lang(const ThemeFontLanguages& languages);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SETTINGS_SETTINGS_WRITER_H_
