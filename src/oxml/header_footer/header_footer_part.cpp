// Tested by tests/cpp/oxml/header_footer/header_footer_part_test.cpp.
//
// The part reader walks the root level only: each paragraph is read whole by the
// paragraph reader, each table by the table reader the body uses, each content
// control as the body reads one (captured, then read; one that does not read stays
// retained), and every other element is captured whole, so the events it meets are those of the root itself and
// of what stands directly in it. A table inherits no declarations but its own, as a
// body table inherits only those of w:body: the root's are kept and written back.
//
// The watermark scan resolves names by namespace (prefixes do not matter) and keeps at
// most one pending shape, made into a watermark at the shape's end tag.
#include "oxml/header_footer/header_footer_part.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/ascii.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/section/page_setup.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

constexpr std::string_view kVmlNamespace = "urn:schemas-microsoft-com:vml";
constexpr std::string_view kDefaultWatermarkColor = "D9D9D9";

// Reads one part from start to end, holding the model built so far and the namespace scope of the
// root. Each child is consumed whole by the method that handles it, so the loop in run() next sees
// what follows that child. Positions are taken from the current length of the paragraph list, so a
// child has to be stored as soon as it is read, before any later paragraph is added.
class HeaderFooterReader {
 public:
  explicit HeaderFooterReader(std::string_view bytes) : reader_(bytes) {}

  // Call once per object: the model is moved out at the end of input and the reader is then used
  // up.
  Result<CT_HdrFtr, xml::OxmlError> run() {
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          return std::move(part_);
        case xml::EventKind::Start:
          TAVRO_TRY(start_tag(ev));
          break;
        case xml::EventKind::Empty: {
          const std::string_view local = xml::local_name(ev.name);
          if (local == "hdr" || local == "ftr") break;
          // An empty paragraph is a paragraph: the writer writes one so, and it must read
          // back as what it was written from.
          TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, scope_));
          if (is_word_qname(ev.name, "p", scope)) {
            TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph_element(reader_, ev, scope, {}));
            part_.paragraphs.push_back(std::move(p));
            break;
          }
          // Empty tables and content controls end up here as well, kept as XML rather than
          // modelled, so only those with a separate end tag become blocks.
          retain(xml::serialize_empty_element(ev.content));
          break;
        }
        default:
          break;  // end tags, text between the children, comments
      }
    }
  }

 private:
  // Sorts one start tag into paragraph, table, content control, root or retained child. The order
  // matters: tables and controls count only once the root is seen, and the root is accepted once,
  // so a later header or footer element falls through and is captured like any unknown child.
  Result<void, xml::OxmlError> start_tag(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, scope_));
    if (is_word_qname(ev.name, "p", scope)) {
      TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph_element(reader_, ev, scope, {}));
      part_.paragraphs.push_back(std::move(p));
      return Ok{};
    }
    if (root_seen_ && is_word_qname(ev.name, "tbl", scope)) return table(ev, scope);
    if (root_seen_ && is_word_qname(ev.name, "sdt", scope)) {
      TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
      // The captured text still carries the element's own start tag, so it is parsed against the
      // root's scope and not the extended one. The capture has already moved the reader past the
      // control, which is why a failed parse can fall back to the same text.
      if (std::optional<CT_Sdt> sdt = parse_content_control_fragment(raw, scope_, kBlockLevel)) {
        place(std::move(*sdt));
      } else {
        retain(std::move(raw));
      }
      return Ok{};
    }
    if (!root_seen_ && (is_word_qname(ev.name, "hdr", scope) || is_word_qname(ev.name, "ftr", scope))) {
      // Declarations of w and r are left out because the writer makes them itself; keeping them
      // would declare them twice.
      TAVRO_ASSIGN_OR_RETURN(part_.extra_namespaces, collect_root_declarations(ev.content, {"w", "r"}));
      TAVRO_ASSIGN_OR_RETURN(part_.root_attributes, collect_root_attributes(ev.content));
      // From here on every child is resolved against the root's declarations.
      scope_ = std::move(scope);
      root_seen_ = true;
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
    retain(std::move(raw));
    return Ok{};
  }

  // The start tag's declarations and attributes are collected first, then read_table takes the
  // content from the reader. The attributes are attached afterwards, since read_table is not given
  // them.
  Result<void, xml::OxmlError> table(const xml::Event& ev, const WordPrefixScope& scope) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, collect_word_namespace_declarations(ev.content, scope_));
    TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes, collect_start_tag_attribute_list(ev.content, scope, {}));
    TAVRO_ASSIGN_OR_RETURN(CT_Tbl t, read_table(reader_, scope, decls, 0));
    t.extra_attributes = std::move(attributes);
    place(std::move(t));
    return Ok{};
  }

  // A modelled block after the paragraphs and retained children read so far.
  void place(std::variant<CT_Tbl, CT_Sdt> content) {
    const size_t position = part_.paragraphs.size();
    // Counts back over the retained children recorded at this same place. Positions never decrease
    // while reading, so the first different one ends the run. With two paragraphs read and
    // retained positions 0, 2, 2, the block gets position 2 and two retained children before it.
    size_t before = 0;
    for (size_t i = part_.extra_xml_positions.size(); i-- > 0 && part_.extra_xml_positions[i] == position;) ++before;
    part_.blocks.push_back(StoryBlock{std::move(content), position, before});
  }

  // Both lists must grow together: the writer ignores all positions when their lengths differ.
  void retain(std::string xml) {
    part_.extra_xml.push_back(std::move(xml));
    part_.extra_xml_positions.push_back(part_.paragraphs.size());
  }

  xml::Reader reader_;
  WordPrefixScope scope_;  // empty before the root, the root's from then on
  bool root_seen_ = false;
  CT_HdrFtr part_;
};

bool is_style_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_style_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_style_space(s.back())) s.remove_suffix(1);
  return s;
}

// Accepts the text only if the whole of it is a number, so "0.5x" gives nothing. from_chars takes
// no leading plus sign, hence the removal of one. It does accept "inf" and "nan", which is why
// finish_shape tests for finite values.
std::optional<double> parse_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The value of an unprefixed attribute; malformed attributes and bad references count
// as absent.
std::optional<std::string> unprefixed_attribute(const xml::Event& tag, std::string_view local) {
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a || !*a) return std::nullopt;
    // Names are compared as written, so a prefixed attribute with the same local part does not
    // match.
    if ((*a)->name != local) continue;
    auto value = xml::unescape((*a)->value);
    if (!value) return std::nullopt;
    return std::string(*value);
  }
}

// What has been gathered about the open shape. Width and height stay empty when missing or not in
// points, and finish_shape then drops the shape.
struct PendingShape {
  std::optional<double> width, height;
  double rotation = 0;
  std::optional<std::string> color;
  double opacity = 1;
  std::optional<std::string> text;
  std::optional<std::string> font_family;
  std::optional<std::string> image_id;
};

// Turns the gathered values into a watermark, or nothing when a size is missing, not positive or
// not finite. Exactly one of text and image must be present; a shape with both or neither is
// dropped.
std::optional<VmlWatermark> finish_shape(const PendingShape& s) {
  if (!s.width || !s.height) return std::nullopt;
  if (!std::isfinite(*s.width) || !std::isfinite(*s.height) || !std::isfinite(s.rotation) ||
      !std::isfinite(s.opacity) || *s.width <= 0 || *s.height <= 0)
    return std::nullopt;
  // Clamping comes after the finite test, because clamp would pass a NaN through and turn infinity
  // into 1. An opacity of 1.5 becomes 1.
  const double opacity = std::clamp(s.opacity, 0.0, 1.0);
  if (s.text && !s.image_id) {
    return VmlTextWatermark{*s.text, *s.width, *s.height, s.rotation,
                            s.color ? *s.color : std::string(kDefaultWatermarkColor), s.font_family, opacity};
  }
  if (s.image_id && !s.text) return VmlImageWatermark{*s.image_id, *s.width, *s.height, s.rotation, opacity};
  return std::nullopt;
}

// Walks every tag of the part at any depth. A shape inside a pict opens a pending record from its
// style, the fill, textpath and imagedata tags that follow refine it, and the shape's end tag
// turns it into a result. Values found earlier are lost if a later event fails, since the error
// takes the place of the list.
Result<std::vector<VmlWatermark>, xml::Error> scan(std::string_view bytes) {
  std::vector<VmlWatermark> out;
  xml::NsReader reader(bytes);
  bool in_pict = false;
  std::optional<PendingShape> shape;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.kind == xml::EventKind::Eof) return out;
    if (ev.is_tag()) {
      const xml::ResolvedName n = reader.resolve_element(ev.name);
      if (n.ns.is(kWordMainNamespace) && n.local == "pict") {
        in_pict = true;
      } else if (n.ns.is(kVmlNamespace) && n.local == "shape" && in_pict) {
        // A shape without a style has no size and so could not become a watermark; no record is
        // opened for it.
        if (std::optional<std::string> style = unprefixed_attribute(ev, "style")) {
          PendingShape s;
          // Only points are read: "width:468pt" gives 468, while "width:6.5in" gives no width.
          s.width = style_length_value(*style, "width", "pt");
          s.height = style_length_value(*style, "height", "pt");
          s.rotation = style_length_value(*style, "rotation", "").value_or(0);
          s.opacity = style_length_value(*style, "opacity", "").value_or(1);
          if (std::optional<std::string> fill = unprefixed_attribute(ev, "fillcolor")) {
            std::string_view c = *fill;
            while (!c.empty() && c.front() == '#') c.remove_prefix(1);
            s.color = std::string(c);
          }
          shape = std::move(s);
        }
      } else if (shape && n.ns.is(kVmlNamespace) && n.local == "fill") {
        // The fill comes after the shape's start tag, so its opacity replaces the one from the
        // style. A value that is not a plain number leaves the earlier one in place.
        if (std::optional<std::string> o = unprefixed_attribute(ev, "opacity"))
          if (std::optional<double> v = parse_decimal(trim(*o))) shape->opacity = *v;
      } else if (shape && n.ns.is(kVmlNamespace) && n.local == "textpath") {
        // Text and font are both replaced, so a second text path in the same shape leaves nothing
        // of the first behind.
        shape->text = unprefixed_attribute(ev, "string");
        shape->font_family.reset();
        if (std::optional<std::string> style = unprefixed_attribute(ev, "style")) {
          if (std::optional<std::string_view> family = style_declaration_value(*style, "font-family")) {
            std::string_view f = *family;
            while (!f.empty() && (f.front() == '\'' || f.front() == '"')) f.remove_prefix(1);
            while (!f.empty() && (f.back() == '\'' || f.back() == '"')) f.remove_suffix(1);
            shape->font_family = std::string(f);
          }
        }
      } else if (shape && n.ns.is(kVmlNamespace) && n.local == "imagedata") {
        xml::Attributes attrs(ev);
        for (;;) {
          auto a = attrs.next();
          if (!a || !*a) break;
          const xml::ResolvedName an = reader.resolve_attribute((*a)->name);
          // The id is matched by the relationships namespace, so any prefix bound to it works.
          if (an.ns.is(kRelationshipsNamespace) && an.local == "id") {
            if (auto v = xml::unescape((*a)->value)) shape->image_id = std::string(*v);
            break;
          }
        }
      }
    }
    // An empty shape or pict ends where it starts.
    if (ev.kind == xml::EventKind::End || ev.kind == xml::EventKind::Empty) {
      const xml::ResolvedName n = reader.resolve_element(ev.name);
      if (n.ns.is(kVmlNamespace) && n.local == "shape" && shape) {
        if (std::optional<VmlWatermark> w = finish_shape(*shape)) out.push_back(std::move(*w));
        shape.reset();
      } else if (n.ns.is(kWordMainNamespace) && n.local == "pict") {
        in_pict = false;
        // A shape still pending when its pict closes is discarded, so it cannot pick up values
        // from tags further on.
        shape.reset();
      }
    }
  }
}

}  // namespace

Result<CT_HdrFtr, xml::OxmlError> read_header_footer_part(std::string_view bytes) {
  TAVRO_ASSIGN_OR_RETURN(CT_HdrFtr part, HeaderFooterReader(bytes).run());
  // The watermarks come from their own pass over the bytes, because the part reader stores the
  // paragraphs and raw children without looking for shapes.
  part.watermarks = scan_vml_watermarks(bytes);
  return part;
}

std::vector<VmlWatermark> scan_vml_watermarks(std::string_view bytes) {
  auto found = scan(bytes);
  if (!found) return {};
  return std::move(*found);
}

// Cuts the style at each semicolon and each piece at its first colon; pieces without a colon are
// skipped. In "margin-left:0;width:468pt" the key "width" gives "468pt". The result points into
// the given style, which must outlive it.
std::optional<std::string_view> style_declaration_value(std::string_view style, std::string_view key) {
  while (!style.empty()) {
    const size_t semi = style.find(';');
    std::string_view piece = style.substr(0, semi);
    style = semi == std::string_view::npos ? std::string_view() : style.substr(semi + 1);
    const size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    if (equals_ignore_ascii_case(trim(piece.substr(0, colon)), key)) return trim(piece.substr(colon + 1));
  }
  return std::nullopt;
}

std::optional<double> style_length_value(std::string_view style, std::string_view key, std::string_view suffix) {
  std::optional<std::string_view> value = style_declaration_value(style, key);
  // The length is tested first because the subtraction is unsigned and would wrap for a value
  // shorter than the suffix.
  if (!value || value->size() < suffix.size() || value->substr(value->size() - suffix.size()) != suffix)
    return std::nullopt;
  // Trimmed again after the suffix is cut off, so "468 pt" reads as 468 too.
  return parse_decimal(trim(value->substr(0, value->size() - suffix.size())));
}

}  // namespace tavro::oxml
