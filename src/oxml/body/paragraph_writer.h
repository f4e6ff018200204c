// The writer of `w:p`: a CT_P back into one element with its properties, its runs, the
// hyperlinks that span them, its comment range markers and every retained fragment at
// the run position (and place among the fragments there) the reader recorded. An
// equation is written from its model in the place of the fragment it was read from.
// Tested by tests/cpp/oxml/body/paragraph_writer_test.cpp.
//
// Items of a position where a hyperlink starts go before its start tag, those where it
// ends after its end tag, those strictly inside it inside it. A run that two spans cover
// (only a model built in memory) belongs to the later one. A hyperlink whose kept
// attributes rebind w or r names itself with a fallback prefix ("tavroW", "tavroR", then
// with a number) that it declares; its runs then declare w themselves.
//
// Linear in the paragraph's items times the items at one position. No declaration on
// w:p: the part's root binds w, r, w14 and whatever retained fragments use.
//
//   TAVRO_TRY(write_paragraph(writer, paragraph, std::nullopt));
#ifndef TAVRO_OXML_BODY_PARAGRAPH_WRITER_H_
#define TAVRO_OXML_BODY_PARAGRAPH_WRITER_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Appends one w:p; `paragraph_id` (a comment's paragraph) becomes its w14:paraId.
// Errors: those of the properties, run and equation writers; what was written stays.
[[nodiscard]] Result<void, xml::OxmlError> write_paragraph(xml::Writer& writer, const CT_P& paragraph,
                                                         const std::optional<std::string>& paragraph_id);

// The prefix a hyperlink writes under for the namespace `uri`: `canonical` unless the
// attributes bind it to another namespace, then the first of `fallback`, `fallback`1,
// `fallback`2, ... that they do not declare, with a declaration (second = true).
std::pair<std::string, bool> choose_namespace_prefix(
    const std::vector<std::pair<std::string, std::string>>& attributes, std::string_view canonical,
    std::string_view fallback, std::string_view uri);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_PARAGRAPH_WRITER_H_
