// The structural text form that signatures write model values in, shared by the item
// signatures and the comparison units. Tested through
// tests/cpp/document/compare/item_signature_test.cpp.
//
// The one property callers rely on: two values render equally exactly when they are
// equal member by member. Every form is self-delimiting (quoted texts, bracketed lists,
// braced records, None / Some(...)), so components joined by ':' stay unambiguous.
// A signature nested in another one is written as its byte length, '#' and its bytes,
// not quoted again: quoting at every level of nesting would double the escapes per
// level, and 32 nested tables would render in gigabytes. Linear in the value's size.
#ifndef TAVRO_DOCUMENT_COMPARE_DETAIL_SIGNATURE_TEXT_H_
#define TAVRO_DOCUMENT_COMPARE_DETAIL_SIGNATURE_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "oxml/body/bookmark_marker.h"
#include "oxml/body/comment_range_marker.h"
#include "oxml/body/hyperlink_span.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"

namespace tavro::document::detail {

// The exact signature of a run's content: "{items}:{fragments}:{positions}", each item
// as render_run_content gives it. Runs and comparison units share it.
void render_exact_run_signature(std::string& out, const oxml::RunContentList& content,
                                const CompactVector<std::string>& extra_xml,
                                const CompactVector<uint64_t>& extra_xml_positions);
// Run properties as the XML a save writes for them; None when absent.
void render_run_properties(std::string& out, const BoxedOptional<oxml::CT_RPr>& properties);

// Text between double quotes: '"' and '\' after a backslash; tab, CR, LF as \t \r \n;
// other non-printable characters as \u{hex}; bytes that are not UTF-8 as \x{hex}.
void render_quoted(std::string& out, std::string_view text);
// Bytes as the list of their values: "<w:" is [60, 119, 58].
void render_byte_list(std::string& out, std::string_view bytes);
// A signature inside another: "{length}#{bytes}".
void render_nested(std::string& out, std::string_view signature);
void render_number(std::string& out, uint64_t value);
void render_signed(std::string& out, int64_t value);
void render_flag(std::string& out, bool value);

// "[" items separated by ", " "]", each written by `each(out, item)`.
template <class Items, class Each>
void render_list(std::string& out, const Items& items, Each each) {
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ", ";
    first = false;
    each(out, item);
  }
  out += ']';
}

// "None", or "Some(" the value ")".
template <class T, class Each>
void render_optional(std::string& out, const std::optional<T>& value, Each each) {
  if (!value) {
    out += "None";
    return;
  }
  out += "Some(";
  each(out, *value);
  out += ')';
}

void render_optional_text(std::string& out, const std::optional<std::string>& value);
void render_optional_number(std::string& out, const std::optional<uint32_t>& value);

// The rendering of a run content item; a Field renders as "field-owner", which is all
// a signature says of a field (fields are compared on their own).
void render_run_content(std::string& out, const oxml::RunContent& item);
// A drawing as the XML a save writes for it (its members are those of that XML).
void render_drawing(std::string& out, const oxml::CT_Drawing& drawing);
void render_drawing_list(std::string& out, const CompactVector<oxml::CT_Drawing>& drawings);
void render_text_list(std::string& out, const CompactVector<std::string>& texts);
void render_position_list(std::string& out, const CompactVector<uint64_t>& positions);

void render_bookmark_markers(std::string& out, const CompactVector<oxml::BookmarkMarker>& markers);
void render_comment_ranges(std::string& out, const CompactVector<oxml::CommentRangeMarker>& markers);
void render_hyperlink_span(std::string& out, const oxml::HyperlinkSpan& span);
void render_hyperlink_attributes(std::string& out,
                                 const std::vector<std::pair<std::string, std::string>>& attributes);
void render_table_fragments(std::string& out, const CompactVector<oxml::TableFragment>& fragments);
void render_table_grid(std::string& out, const BoxedOptional<oxml::CT_TblGrid>& grid);
// The key of a content control: None without properties, else the tuple (alias, tag,
// id, control type, data binding).
void render_content_control_key(std::string& out, const BoxedOptional<oxml::CT_SdtPr>& properties);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_COMPARE_DETAIL_SIGNATURE_TEXT_H_
