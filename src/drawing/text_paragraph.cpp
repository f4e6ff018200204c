// Tested by tests/cpp/drawing/text_paragraph_test.cpp.
//
// The paragraph and each run item are read from their own captured bytes; their
// property children and a:t are read in place from the same pull reader. Each
// container keeps a counter that a modelled child raises to its slot and a retained
// child takes as its position.
#include "drawing/text_paragraph.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "core/unicode.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/reader_conventions.h"
#include "drawing/text_property_reading.h"
#include "xml/element_text.h"

namespace tavro::drawing {
namespace {

// Turns the bytes of one paragraph into a DrawingParagraph. read_drawing_paragraph drives the
// loop: it takes the paragraph and end-of-paragraph properties straight off its reader, but cuts
// out each run item and hands it to read_drawing_paragraph_content, which starts a second reader
// on those bytes. The three item kinds share read_run_item_children, whose flags say which
// children count as modelled. Each loop relies on every branch consuming its child completely,
// because the next end event is taken as the end of the container. The first error ends the read
// and no partial result is returned.
Result<DrawingRunProperties, TextError> read_run_properties_in_place(xml::Reader& reader, const xml::Event& ev) {
  if (ev.is_empty()) return read_drawing_run_properties_attributes(ev);
  return read_drawing_run_properties(reader, ev);
}

// An empty tag has no end event to wait for, so it takes the attributes-only path; the full reader
// would go on into the siblings.
Result<DrawingParagraphProperties, TextError> read_paragraph_properties_in_place(xml::Reader& reader,
                                                                                 const xml::Event& ev) {
  if (ev.is_empty()) return read_drawing_paragraph_properties_attributes(ev);
  return read_drawing_paragraph_properties(reader, ev);
}

// a:t: the tag's attributes, then for a start tag its text up to the end tag.
Result<DrawingText, TextError> read_text_element(xml::Reader& reader, const xml::Event& tag) {
  if (xml::local_name(tag.name) != "t") return Err(TextError::unexpected_element(utf8_lossy(tag.name)));
  DrawingText out;
  if (const std::optional<std::string> space = find_attribute_value(tag, "xml:space")) {
    if (*space == "preserve") {
      out.preserve_space = true;
    } else if (*space != "default") {
      return Err(text_invalid_attribute("t", "xml:space", *space));
    }
  }
  // xml:space lives on as preserve_space, so it is left out here. An explicit "default" therefore
  // leaves no trace in the result.
  constexpr std::string_view kSpace[] = {"xml:space"};
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, kSpace));
  if (tag.is_empty()) return out;
  // Text may arrive in pieces, and each is appended in order: the events "a", a reference to an
  // ampersand and "b" give "a&b".
  for (bool done = false; !done;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Text:
        out.text += decoded_event_text(ev);
        break;
      case xml::EventKind::CData:
        // CDATA content is appended raw, without the decoding step used for Text, so its UTF-8 is
        // checked here first.
        TAVRO_TRY(validate_utf8(ev.content));
        out.text += ev.content;
        break;
      case xml::EventKind::Reference:
        out.text += xml::reference_event_text(ev);
        break;
      case xml::EventKind::Start:
      case xml::EventKind::Empty:
        return Err(TextError::unexpected_element(utf8_lossy(ev.name)));
      case xml::EventKind::End:
        // No depth count is needed: a child element is an error above, so the end tag met here is
        // that of the text element itself.
        done = xml::local_name(ev.name) == "t";
        break;
      case xml::EventKind::Eof:
        return Err(closing_text_element("t"));
      // The remaining event kinds add nothing and do not end the element, so the text on both
      // sides of them is joined.
      default:
        break;
    }
  }
  // Trimming is used only as a test: " a" shrinks from 2 bytes to 1, so the flag is set while the
  // text stays whole. The flag is only ever raised here, which means that edge white space
  // overrides an explicit "default".
  if (!out.text.empty() && (trim_white_space_start(out.text).size() != out.text.size() ||
                            trim_white_space_end(out.text).size() != out.text.size()))
    out.preserve_space = true;
  return out;
}

// The children of a run item. `slots` gives each modelled name its counter value:
// rPr, then pPr (fields only), then t.
struct RunItemParts {
  std::optional<DrawingRunProperties> rpr;
  std::optional<DrawingParagraphProperties> ppr;
  std::optional<DrawingText> text;
  std::vector<RetainedChild> retained;
};

// A name whose flag is off falls through to the retained children instead of failing, so a pPr
// inside a:r or a t inside a:br is kept as XML.
Result<RunItemParts, TextError> read_run_item_children(xml::Reader& reader, std::string_view local, bool with_ppr,
                                                       bool with_text) {
  RunItemParts parts;
  uint32_t counter = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, local));
    if (ev.is_eof()) return Err(closing_text_element(local));
    if (ev.is_end()) return parts;
    const std::string_view name = xml::local_name(ev.name);
    if (name == "rPr") {
      if (parts.rpr) return Err(TextError::duplicate("rPr"));
      TAVRO_ASSIGN_OR_RETURN(parts.rpr, read_run_properties_in_place(reader, ev));
      // The maximum stops the position from moving backwards. In a field with pPr before rPr, the
      // counter stays at 2 when rPr arrives.
      counter = std::max<uint32_t>(counter, 1);
    } else if (with_ppr && name == "pPr") {
      if (parts.ppr) return Err(TextError::duplicate("pPr"));
      TAVRO_ASSIGN_OR_RETURN(parts.ppr, read_paragraph_properties_in_place(reader, ev));
      counter = std::max<uint32_t>(counter, 2);
    } else if (with_text && name == "t") {
      if (parts.text) return Err(TextError::duplicate("t"));
      TAVRO_ASSIGN_OR_RETURN(parts.text, read_text_element(reader, ev));
      // Plain assignment is enough because this is the highest value the container can reach: 3 in
      // a field, 2 in a run.
      counter = with_ppr ? 3 : 2;
    } else {
      TAVRO_TRY(detail::retain_child(reader, ev, parts.retained, counter));
    }
  }
}

Result<TextField, TextError> read_field_attributes(const xml::Event& tag) {
  TextField out;
  TAVRO_ASSIGN_OR_RETURN(out.id, require_attribute(tag, "id"));
  if (!is_braced_guid(out.id)) return Err(text_invalid_attribute("fld", "id", out.id));
  out.field_type = find_attribute_value(tag, "type");
  return out;
}

}  // namespace

bool is_braced_guid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  // Visits indexes 1 to 36, between the braces. The hyphens at 9, 14, 19 and 24 leave groups of 8,
  // 4, 4, 4 and 12 digits.
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

Result<DrawingParagraph, TextError> read_drawing_paragraph(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event root, open_text_element(reader, "p"));
  DrawingParagraph out;
  if (root.is_empty()) return out;
  uint32_t counter = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, "p"));
    if (ev.is_eof()) return Err(closing_text_element("p"));
    if (ev.is_end()) return out;
    const std::string_view name = xml::local_name(ev.name);
    if (name == "pPr") {
      if (out.ppr) return Err(TextError::duplicate("pPr"));
      TAVRO_ASSIGN_OR_RETURN(out.ppr, read_paragraph_properties_in_place(reader, ev));
      // A pPr that comes after two runs leaves the counter at 3, so later retained children still
      // follow those runs.
      counter = std::max<uint32_t>(counter, 1);
    } else if (name == "r" || name == "br" || name == "fld") {
      TAVRO_ASSIGN_OR_RETURN(std::string item_bytes, detail::child_xml(reader, ev));
      TAVRO_ASSIGN_OR_RETURN(DrawingRunItem item, read_drawing_paragraph_content(item_bytes, name));
      out.items.push_back(std::move(item));
      // The item is already in the list, so size + 1 equals k + 2 for its zero-based index k: the
      // second item has k = 1 and gives 3.
      counter = std::max<uint32_t>(counter, static_cast<uint32_t>(out.items.size() + 1));
    } else if (name == "endParaRPr") {
      if (out.end_para_rpr) return Err(TextError::duplicate("endParaRPr"));
      TAVRO_ASSIGN_OR_RETURN(out.end_para_rpr, read_run_properties_in_place(reader, ev));
      // One more than the last item's position. With two items, a child before endParaRPr gets 3
      // and a child after it gets 4.
      counter = std::max<uint32_t>(counter, static_cast<uint32_t>(out.items.size() + 2));
    } else {
      TAVRO_TRY(detail::retain_child(reader, ev, out.retained, counter));
    }
  }
}

Result<DrawingRunItem, TextError> read_drawing_paragraph_content(std::string_view bytes, std::string_view local) {
  if (local != "r" && local != "br" && local != "fld") return Err(TextError::unexpected_element(utf8_lossy(local)));
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event root, open_text_element(reader, local));
  if (local == "r") {
    // An empty run cannot hold the text it must have, so it is refused before the child loop,
    // which would find no end tag.
    if (root.is_empty()) return Err(TextError::unexpected_element("r"));
    TAVRO_ASSIGN_OR_RETURN(RunItemParts parts, read_run_item_children(reader, "r", false, true));
    if (!parts.text) return Err(xml::OxmlError::missing_element("DrawingML run text"));
    return DrawingRunItem(TextRun{std::move(parts.rpr), std::move(*parts.text), std::move(parts.retained)});
  }
  if (local == "br") {
    if (root.is_empty()) return DrawingRunItem(LineBreak{});
    TAVRO_ASSIGN_OR_RETURN(RunItemParts parts, read_run_item_children(reader, "br", false, false));
    return DrawingRunItem(LineBreak{std::move(parts.rpr), std::move(parts.retained)});
  }
  TAVRO_ASSIGN_OR_RETURN(TextField field, read_field_attributes(root));
  // An empty field is valid and keeps just its id and type. Unlike a run, a field with content may
  // also lack text, so parts.text is passed on unchecked.
  if (root.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(RunItemParts parts, read_run_item_children(reader, "fld", true, true));
    field.rpr = std::move(parts.rpr);
    field.ppr = std::move(parts.ppr);
    field.text = std::move(parts.text);
    field.retained = std::move(parts.retained);
  }
  return DrawingRunItem(std::move(field));
}

}  // namespace tavro::drawing
