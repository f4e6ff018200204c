// Tested through tests/cpp/document/compare/item_signature_test.cpp.
#include "document/compare/detail/signature_text.h"

#include <charconv>

#include "core/overloaded.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "oxml/body/comparison_writer.h"

namespace tavro::document::detail {
namespace {

// Renders runs, drawings, markers, hyperlinks, table grids and content-control properties as text,
// so that items can be compared as strings. The renderers append to the caller's string, so the
// order of calls fixes the layout, and larger records are built from the small renderers for
// quoted text, numbers, flags and optional values. Free text goes through render_quoted, which
// keeps its characters from being taken for the punctuation around it. Drawings and run properties
// are first written as XML, and that XML is then quoted.
void signature_hex(std::string& out, uint32_t value) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  out.append(buffer, end);
}

void signature_extra_attributes(std::string& out, const std::vector<oxml::ExtraAttribute>& attributes) {
  render_list(out, attributes, [](std::string& o, const oxml::ExtraAttribute& a) {
    o += "ExtraAttribute { name: ";
    render_quoted(o, a.name);
    o += ", value: ";
    render_quoted(o, a.value);
    o += ", is_word: ";
    render_flag(o, a.is_word);
    o += " }";
  });
}

// The variant name goes in front because ordinary and deleted text share one record type: the same
// words give Text(...) in one case and DeletedText(...) in the other, so they never render alike.
void signature_text_record(std::string& out, std::string_view variant, const oxml::CT_Text& text) {
  out += variant;
  out += "(CT_Text { text: ";
  render_quoted(out, text.text);
  out += ", preserve_space: ";
  render_flag(out, text.preserve_space);
  out += " })";
}

// The switch has no default, so compilers that check enum switches can point out a missing
// enumerator. A value outside the cases falls through to "Line" and would render the same as a
// line break.
std::string_view signature_break_name(oxml::BreakType type) {
  switch (type) {
    case oxml::BreakType::Line: return "Line";
    case oxml::BreakType::Page: return "Page";
    case oxml::BreakType::Column: return "Column";
  }
  return "Line";
}

// Follows the same pattern as the break names: a value outside the cases reads as "RichText", so a
// new control type needs its own case here to be told apart from rich text.
std::string_view signature_control_type_name(oxml::SdtControlType type) {
  switch (type) {
    case oxml::SdtControlType::RichText: return "RichText";
    case oxml::SdtControlType::PlainText: return "PlainText";
    case oxml::SdtControlType::Picture: return "Picture";
    case oxml::SdtControlType::CheckBox: return "CheckBox";
    case oxml::SdtControlType::ComboBox: return "ComboBox";
    case oxml::SdtControlType::DropDownList: return "DropDownList";
    case oxml::SdtControlType::Date: return "Date";
    case oxml::SdtControlType::DocumentPartList: return "DocumentPartList";
    case oxml::SdtControlType::DocumentPartObject: return "DocumentPartObject";
    case oxml::SdtControlType::Group: return "Group";
    case oxml::SdtControlType::RepeatingSection: return "RepeatingSection";
    case oxml::SdtControlType::RepeatingSectionItem: return "RepeatingSectionItem";
    case oxml::SdtControlType::Citation: return "Citation";
    case oxml::SdtControlType::Equation: return "Equation";
    case oxml::SdtControlType::Bibliography: return "Bibliography";
  }
  return "RichText";
}

}  // namespace

void render_quoted(std::string& out, std::string_view text) {
  out += '"';
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const std::optional<char32_t> c = decode_utf8(text, pos);
    // A byte that does not decode is written by its value, such as \x{ff}, and reading resumes at
    // the very next byte. This keeps malformed text distinguishable and ensures the loop advances
    // even when decoding fails.
    if (!c) {
      out += "\\x{";
      signature_hex(out, static_cast<unsigned char>(text[start]));
      out += '}';
      pos = start + 1;
      continue;
    }
    switch (*c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (*c == ' ' || is_printable(*c)) {
          // Copies the source bytes of the character just decoded; pos already stands behind it.
          out.append(text.substr(start, pos - start));
        } else {
          out += "\\u{";
          signature_hex(out, static_cast<uint32_t>(*c));
          out += '}';
        }
    }
  }
  out += '"';
}

// The cast to unsigned char matters where char is signed: byte 0x80 must read 128 and not turn
// into a huge 64-bit number.
void render_byte_list(std::string& out, std::string_view bytes) {
  render_list(out, bytes, [](std::string& o, char b) { render_number(o, static_cast<unsigned char>(b)); });
}

// The byte length in front marks where the nested signature ends, whatever characters it holds:
// abc becomes 3#abc. Signatures placed one after another therefore cannot run together, and the
// nested text needs no second round of escaping.
void render_nested(std::string& out, std::string_view signature) {
  render_number(out, signature.size());
  out += '#';
  out += signature;
}

// The longest 64-bit value has 20 digits, so the buffer always suffices and the error code is not
// looked at. to_chars writes no terminating zero, hence the append by range.
void render_number(std::string& out, uint64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void render_signed(std::string& out, int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void render_flag(std::string& out, bool value) { out += value ? "true" : "false"; }

// A present value is quoted, so the text None inside a document still carries its quotes.
void render_optional_text(std::string& out, const std::optional<std::string>& value) {
  render_optional(out, value, [](std::string& o, const std::string& t) { render_quoted(o, t); });
}

void render_optional_number(std::string& out, const std::optional<uint32_t>& value) {
  render_optional(out, value, [](std::string& o, uint32_t v) { render_number(o, v); });
}

// The visitor must handle each alternative of RunContent, so adding one breaks the build until it
// is given a rendering. Reference ids are part of the text, so two footnote references with
// different ids differ. A field contributes only a fixed word, and nothing of its content shows
// here.
void render_run_content(std::string& out, const oxml::RunContent& item) {
  std::visit(Overloaded{
                 [&out](const oxml::RunText& t) { signature_text_record(out, "Text", t.value); },
                 [&out](const oxml::RunDeletedText& t) { signature_text_record(out, "DeletedText", t.value); },
                 [&out](const oxml::RunTab&) { out += "Tab"; },
                 [&out](const oxml::RunBreak& b) {
                   out += "Break { type: ";
                   out += signature_break_name(b.type);
                   out += " }";
                 },
                 [&out](const oxml::FootnoteRef& r) {
                   out += "FootnoteRef { id: ";
                   render_signed(out, r.id);
                   out += " }";
                 },
                 [&out](const oxml::EndnoteRef& r) {
                   out += "EndnoteRef { id: ";
                   render_signed(out, r.id);
                   out += " }";
                 },
                 [&out](const oxml::CommentReference& r) {
                   out += "CommentReference { id: ";
                   render_signed(out, r.id);
                   out += ", raw_before: ";
                   render_number(out, r.raw_before);
                   out += " }";
                 },
                 [&out](const oxml::Drawing& d) {
                   out += "Drawing(";
                   render_drawing(out, *d.value);
                   out += ')';
                 },
                 [&out](const Box<oxml::Field>&) { out += "field-owner"; },
             },
             item);
}

// Joins three lists with colons: the run's content, its extra XML and the positions of that XML.
// With the positions included, the same fragments at other positions give a different signature.
void render_exact_run_signature(std::string& out, const oxml::RunContentList& content,
                                const CompactVector<std::string>& extra_xml,
                                const CompactVector<uint64_t>& extra_xml_positions) {
  render_list(out, content, [](std::string& o, const oxml::RunContent& item) { render_run_content(o, item); });
  out += ':';
  render_text_list(out, extra_xml);
  out += ':';
  render_position_list(out, extra_xml_positions);
}

// Compares properties by the XML the writer makes of them, not field by field. Missing properties
// give None, while present ones are wrapped in Some(...) even if their XML is empty.
void render_run_properties(std::string& out, const BoxedOptional<oxml::CT_RPr>& properties) {
  if (!properties) {
    out += "None";
    return;
  }
  std::string xml;
  out += "Some(";
  // The XML is used only when the writer succeeds, so partial output from a failed write never
  // reaches the signature. The fallback word has no quotes and so cannot equal any quoted XML.
  if (write_run_properties_for_comparison(xml, *properties).ok()) {
    render_quoted(out, xml);
  } else {
    out += "unwritable";  // as for drawings: properties no save could write
  }
  out += ')';
}

// The writer used here takes a run, so the drawing is put into a temporary run that holds nothing
// else. The quoted XML therefore includes whatever the writer puts around a run's content, the
// same way for each drawing.
void render_drawing(std::string& out, const oxml::CT_Drawing& drawing) {
  oxml::CT_R run;
  run.content.emplace_back(oxml::Drawing{Box<oxml::CT_Drawing>(drawing)});
  std::string xml;
  if (write_run_for_comparison(xml, run).ok()) {
    render_quoted(out, xml);
  } else {
    // A drawing the writer refuses (a character XML cannot hold) is one no save can
    // write either; all such drawings compare alike.
    out += "unwritable";
  }
}

void render_drawing_list(std::string& out, const CompactVector<oxml::CT_Drawing>& drawings) {
  render_list(out, drawings, [](std::string& o, const oxml::CT_Drawing& d) { render_drawing(o, d); });
}

void render_text_list(std::string& out, const CompactVector<std::string>& texts) {
  render_list(out, texts, [](std::string& o, const std::string& t) { render_quoted(o, t); });
}

void render_position_list(std::string& out, const CompactVector<uint64_t>& positions) {
  render_list(out, positions, [](std::string& o, uint64_t p) { render_number(o, p); });
}

// Both the id and the name are optional and are rendered as such, so a marker without a name
// differs from one whose name is empty. The run indexes and raw_before are included too, so a
// marker that moves changes the text even when its id and name stay.
void render_bookmark_markers(std::string& out, const CompactVector<oxml::BookmarkMarker>& markers) {
  render_list(out, markers, [](std::string& o, const oxml::BookmarkMarker& m) {
    o += "BookmarkMarker { start: ";
    render_flag(o, m.start);
    o += ", id: ";
    render_optional(o, m.id, [](std::string& p, int32_t v) { render_signed(p, v); });
    o += ", name: ";
    render_optional_text(o, m.name);
    o += ", run_index: ";
    render_number(o, m.run_index);
    o += ", raw_before: ";
    render_number(o, m.raw_before);
    o += ", projected_run_index: ";
    render_number(o, m.projected_run_index);
    o += ", tracked_run_index: ";
    render_number(o, m.tracked_run_index);
    o += ", has_child_content: ";
    render_flag(o, m.has_child_content);
    // The namespace scope the marker was read in is left out: it tells how the part
    // around it declares its prefixes (which a save may change), not what it marks.
    o += " }";
  });
}

void render_comment_ranges(std::string& out, const CompactVector<oxml::CommentRangeMarker>& markers) {
  render_list(out, markers, [](std::string& o, const oxml::CommentRangeMarker& m) {
    o += "CommentRangeMarker { kind: ";
    o += m.kind == oxml::CommentRangeMarker::Kind::Start ? "Start" : "End";
    o += ", id: ";
    render_signed(o, m.id);
    o += ", run_index: ";
    render_number(o, m.run_index);
    o += ", raw_before: ";
    render_number(o, m.raw_before);
    o += ", has_child_content: ";
    render_flag(o, m.has_child_content);
    o += ", extra_attributes: ";
    signature_extra_attributes(o, m.extra_attributes);
    o += " }";
  });
}

// Works on plain name and value pairs, and so also serves the extra attributes of a data binding
// in render_content_control_key. Both halves are quoted, so a comma or parenthesis inside a value
// cannot shift the boundary between them.
void render_hyperlink_attributes(std::string& out,
                                 const std::vector<std::pair<std::string, std::string>>& attributes) {
  render_list(out, attributes, [](std::string& o, const std::pair<std::string, std::string>& a) {
    o += '(';
    render_quoted(o, a.first);
    o += ", ";
    render_quoted(o, a.second);
    o += ')';
  });
}

// Covers the link's target, the runs it spans and the XML kept inside it. The same target over
// runs 0 to 2 and over runs 0 to 3 thus gives two different texts. Code that wants to match links
// regardless of position cannot use this rendering as it stands.
void render_hyperlink_span(std::string& out, const oxml::HyperlinkSpan& span) {
  out += "HyperlinkSpan { rel_id: ";
  render_optional_text(out, span.rel_id);
  out += ", anchor: ";
  render_optional_text(out, span.anchor);
  out += ", tooltip: ";
  render_optional_text(out, span.tooltip);
  out += ", doc_location: ";
  render_optional_text(out, span.doc_location);
  out += ", run_start: ";
  render_number(out, span.run_start);
  out += ", run_end: ";
  render_number(out, span.run_end);
  out += ", extra_attributes: ";
  render_hyperlink_attributes(out, span.extra_attributes);
  out += ", extra_xml: ";
  render_list(out, span.extra_xml, [](std::string& o, const oxml::HyperlinkFragment& f) {
    o += "HyperlinkFragment { run_offset: ";
    render_number(o, f.run_offset);
    o += ", revisions_before: ";
    render_number(o, f.revisions_before);
    o += ", xml: ";
    render_quoted(o, f.xml);
    o += " }";
  });
  out += ", preserved_raw_before: ";
  render_optional(out, span.preserved_raw_before, [](std::string& o, size_t v) { render_number(o, v); });
  out += " }";
}

// The fragment's position is rendered next to its XML, so identical XML at another position in the
// table counts as a difference.
void render_table_fragments(std::string& out, const CompactVector<oxml::TableFragment>& fragments) {
  render_list(out, fragments, [](std::string& o, const oxml::TableFragment& f) {
    o += "TableFragment { position: ";
    render_number(o, f.position);
    o += ", xml: ";
    render_quoted(o, f.xml);
    o += " }";
  });
}

// Each column gives both its width and whether the width was absent, so a stored 0 that stands for
// a missing width reads differently from a width of 0 that was given. The written widths keep
// their text as well, so two spellings of one measure remain distinct.
void render_table_grid(std::string& out, const BoxedOptional<oxml::CT_TblGrid>& grid) {
  if (!grid) {
    out += "None";
    return;
  }
  out += "Some(CT_TblGrid { columns: ";
  render_list(out, grid->columns, [](std::string& o, const oxml::CT_TblGridCol& c) {
    o += "CT_TblGridCol { width: ";
    render_signed(o, c.width);
    o += ", width_absent: ";
    render_flag(o, c.width_absent);
    o += " }";
  });
  out += ", grid_change_xml: ";
  render_optional_text(out, grid->grid_change_xml);
  out += ", extra_xml: ";
  render_list(out, grid->extra_xml, [](std::string& o, const std::string& t) { render_quoted(o, t); });
  out += ", written_widths: ";
  render_list(out, grid->written_widths, [](std::string& o, const oxml::WrittenMeasure& w) {
    o += "WrittenMeasure { key: ";
    render_number(o, w.key);
    o += ", text: ";
    render_quoted(o, w.text);
    o += " }";
  });
  out += " })";
}

// Renders five properties only: alias, tag, id, control type and data binding. They carry no
// labels, so their order alone tells them apart, and changing it changes every key. A control
// without properties gives None, which differs from one whose five properties are all absent.
void render_content_control_key(std::string& out, const BoxedOptional<oxml::CT_SdtPr>& properties) {
  if (!properties) {
    out += "None";
    return;
  }
  const oxml::CT_SdtPr& pr = *properties;
  out += "Some((";
  render_optional_text(out, pr.alias);
  out += ", ";
  render_optional_text(out, pr.tag);
  out += ", ";
  render_optional(out, pr.id, [](std::string& o, int32_t v) { render_signed(o, v); });
  out += ", ";
  render_optional(out, pr.control_type,
                  [](std::string& o, oxml::SdtControlType t) { o += signature_control_type_name(t); });
  out += ", ";
  render_optional(out, pr.data_binding, [](std::string& o, const oxml::CT_DataBinding& b) {
    o += "CT_DataBinding { prefix_mappings: ";
    render_optional_text(o, b.prefix_mappings);
    o += ", xpath: ";
    render_optional_text(o, b.xpath);
    o += ", store_item_id: ";
    render_optional_text(o, b.store_item_id);
    o += ", extra_attributes: ";
    render_hyperlink_attributes(o, b.extra_attributes);
    o += " }";
  });
  out += "))";
}

}  // namespace tavro::document::detail
