// Tested by tests/cpp/oxml/drawing/drawing_test.cpp.
//
// One walk per wp:inline or wp:anchor over its standalone copy gathers every field:
// the structure (docPr, extent, placement, wrapping), the picture path
// (graphic/graphicData/pic/blipFill/blip, each a direct child of the one before), the
// chart reference, the shape summary and the typed shape properties, and the text box.
// Each open element has a frame holding the scope it stands in and its place on the
// picture path; prefixes are resolved through the scope's binding records.
#include "oxml/drawing/drawing.h"
#include "oxml/common/namespaces.h"

#include <array>

#include "core/parse_int.h"
#include "core/str_cat.h"
#include "core/token_table.h"
#include "core/utf8.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/detail/nesting_guard.h"
#include "oxml/common/fragment_namespaces.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/element_text.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

using xml::Event;
using xml::local_name;


// How deep text boxes may hold drawings that hold text boxes. Deeper text-box
// paragraphs are not read into the model; their bytes stay in raw_xml.
constexpr size_t kMaxTextBoxNesting = 8;
// The text-box paragraphs being read on this thread: each is read again from its
// captured bytes, so the count lives beside the reading.
struct TextBoxNesting {};
using TextBoxGuard = detail::NestingGuard<TextBoxNesting>;

// st_rel_from_h_token indexes this table with the enumerator's value, so the tokens must stay in
// the order of ST_RelFromH. The four tables below follow the same rule with their own enums.
constexpr std::array<std::string_view, 8> kRelFromH = {"page",        "margin",      "column",       "character",
                                                       "leftMargin",  "rightMargin", "insideMargin", "outsideMargin"};
constexpr std::array<std::string_view, 8> kRelFromV = {"page",      "margin",       "paragraph",    "line",
                                                       "topMargin", "bottomMargin", "insideMargin", "outsideMargin"};
constexpr std::array<std::string_view, 5> kAlignH = {"left", "center", "right", "inside", "outside"};
constexpr std::array<std::string_view, 5> kAlignV = {"top", "center", "bottom", "inside", "outside"};
// Whole local names, because the walk matches the name of a child element against them, not an
// attribute value.
constexpr std::array<std::string_view, 5> kWrapNames = {"wrapNone", "wrapSquare", "wrapTopAndBottom", "wrapTight",
                                                        "wrapThrough"};

// The namespace `prefix` is bound to in `scope`: its binding record, or the main
// namespace for a Word prefix entry.
std::optional<std::string_view> namespace_of_prefix(const WordPrefixScope& scope, std::string_view prefix) {
  // Read from the back, so that the latest entry for a prefix hides the earlier ones, as an inner
  // declaration hides an outer one.
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    const std::string& entry = *it;
    if (is_binding_record(entry)) {
      const std::optional<BindingRecordParts> record = split_binding_record(entry);
      if (record && record->prefix == prefix) return record->uri;
    } else if (entry == prefix) {
      return kWordMainNamespace;
    }
  }
  return std::nullopt;
}

// An unbound prefix gives nullopt, which equals no URI, so the answer is then false.
bool in_namespace(const WordPrefixScope& scope, std::string_view qname, std::string_view uri) {
  return namespace_of_prefix(scope, xml::name_prefix(qname)) == uri;
}

// Tried on each tag that reaches common(), at whatever depth, not only on direct children of the
// root.
bool is_doc_pr_element(const Event& tag, const WordPrefixScope& scope) {
  return local_name(tag.name) == "docPr" && in_namespace(scope, tag.name, kWordprocessingDrawingNamespace);
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && xml::is_xml_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && xml::is_xml_space(s.back())) s.remove_suffix(1);
  return s;
}

xml::OxmlError parse_int_error(ParseIntError e) { return xml::OxmlError(e); }

// The decoded value of the unprefixed attribute `name`, references resolved.
Result<std::optional<std::string>, xml::OxmlError> plain_attribute(const Event& tag, std::string_view name) {
  std::optional<std::string> found;
  xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/true);
  TAVRO_TRY(xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<bool, xml::OxmlError> {
        // True goes on to the next attribute and false stops, so the first match decides.
        if (a.name != name) return true;
        auto v = xml::unescape(a.value);
        if (!v) return Err(xml::OxmlError::xml(std::move(v).error()));
        found = std::move(v).value();
        return false;
      },
      xml::OxmlError::xml_attr));
  return found;
}

// The first attribute with local name `local` whose prefix is bound to the
// relationships namespace, decoded; `twice` tells whether a second one exists.
struct RelationshipAttribute {
  std::optional<std::string> value;
  bool twice = false;
};
Result<RelationshipAttribute, xml::OxmlError> relationship_attribute(const Event& tag, const WordPrefixScope& scope,
                                                                     std::string_view local) {
  RelationshipAttribute out;
  xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/true);
  TAVRO_TRY(xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, xml::OxmlError> {
        // An attribute without a prefix is in no namespace, even where a default namespace is
        // declared, so it can never be a relationship attribute.
        if (local_name(a.name) != local || xml::name_prefix(a.name).empty()) return Ok{};
        if (namespace_of_prefix(scope, xml::name_prefix(a.name)) != kRelationshipsNamespace) return Ok{};
        // Two different prefixes can be bound to the same URI, as in r:embed beside x:embed. The
        // names differ, so a check for duplicate names does not see this. The first value is kept
        // and the second is only noted, not decoded.
        if (out.value) {
          out.twice = true;
          return Ok{};
        }
        auto v = xml::unescape(a.value);
        if (!v) return Err(xml::OxmlError::xml(std::move(v).error()));
        out.value = std::move(v).value();
        return Ok{};
      },
      xml::OxmlError::xml_attr));
  return out;
}

// A text-box paragraph, captured where it stands: completed with the declarations of
// its ancestors that it uses, so a picture inside it finds prefixes bound on the
// document root, and read with the fixed scope of w, r and mc. The model then depends
// only on the paragraph and the bindings it uses, not on everything above it.
Result<CT_P, xml::OxmlError> read_text_box_paragraph(std::string_view raw, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::string standalone, analyze_fragment_namespaces(raw, scope));
  // Only these three bindings are given from outside. Any other prefix has to be declared on the
  // paragraph's own tag, where the completed copy carries it, or further in.
  const WordPrefixScope fixed = {"w", make_binding_record("r", kRelationshipsNamespace),
                                 make_binding_record("mc", "http://schemas.openxmlformats.org/markup-compatibility/2006")};
  xml::Reader reader(standalone);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, reader.next());
    // A copy without a p start tag gives an empty paragraph, not an error.
    if (ev.is_eof()) return CT_P{};
    if (!ev.is_start() || local_name(ev.name) != "p") continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope p_scope, extend_namespace_scope(ev.content, fixed));
    return read_paragraph(reader, p_scope);
  }
}

// One open element of the walk.
struct DrawingFrame {
  WordPrefixScope scope;
  // Step 0 means off the path, and it passes down: the children of such an element get 0 too. The
  // blip itself is step 6 but never has a frame, since start() skips its content.
  uint8_t picture_step = 0;  // 1 root, 2 a:graphic, 3 picture a:graphicData, 4 pic:pic, 5 pic:blipFill
  bool chart_data = false;   // a:graphicData of a chart
  bool text_box = false;     // inside w:txbxContent
};

// What a walk gathers; the caller builds CT_Inline or CT_Anchor from it.
struct Gathered {
  // Set by read_child before the walk begins. It decides whether placement, wrapping and the text
  // box are read at all.
  bool anchor = false;
  bool doc_pr_seen = false;
  std::optional<uint32_t> first_doc_pr_id;  // the unprefixed id of the first docPr
  bool first_doc_pr_has_id = false;
  // Set by any docPr with an id, while the flag above is set only by the first docPr. read_child
  // compares the two to choose its error.
  bool doc_pr_id_read = false;
  std::optional<std::string> name, description;
  // Both stay 0 when no extent is read.
  int64_t extent_cx = 0, extent_cy = 0;
  // Counts of elements on the picture path only. fill_common hands out the relationship ids only
  // when both are exactly 1.
  size_t pictures = 0, blips = 0;
  std::optional<std::string> embed, link;
  bool blip_doubled = false;
  // Set at the first chart element, even when it has no id, so that a later chart cannot take its
  // place.
  bool chart_decided = false;
  std::optional<std::string> chart_rel_id;
  std::optional<drawing::ShapeProperties> shape_properties;
  // Set before the typed reading is known to succeed, so a refused first spPr is not replaced by a
  // later one.
  bool shape_properties_tried = false;
  CT_Anchor anchor_fields;  // placement and the shape, for an anchor
};

// Walks one element and writes what it finds into `out`. The reader must stand just after the
// start tag of the root, `out.anchor` must already be set, and both must outlive the walk.
class DrawingWalk {
 public:
  DrawingWalk(xml::Reader& reader, Gathered& out) : reader_(reader), out_(out) {}

  Result<void, xml::OxmlError> run(const Event& root, const WordPrefixScope& scope) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope root_scope, extend_namespace_scope(root.content, scope));
    if (out_.anchor) TAVRO_TRY(anchor_attributes(root));
    // The root's frame has step 1. The loop ends when the root's end tag pops this frame, so
    // nothing after the root is read.
    stack_.push_back(DrawingFrame{std::move(root_scope), 1, false, false});
    while (!stack_.empty()) {
      auto ev = reader_.next();
      if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
      switch (ev->kind) {
        case xml::EventKind::Start: TAVRO_TRY(start(*ev)); break;
        case xml::EventKind::Empty: TAVRO_TRY(empty(*ev)); break;
        // End tags and frames stay paired because start() either pushes one frame or consumes the
        // element through its end tag. A handler that did neither, or both, would make this pop
        // the wrong frame.
        case xml::EventKind::End: stack_.pop_back(); break;
        case xml::EventKind::Eof: return Ok{};
        default: break;
      }
    }
    return Ok{};
  }

 private:
  Result<void, xml::OxmlError> anchor_attributes(const Event& root) {
    xml::Attributes attrs(root.content, 0, /*check_duplicates=*/true);
    CT_Anchor& a = out_.anchor_fields;
    for (;;) {
      auto next = attrs.next();
      if (!next) return Err(xml::OxmlError::xml_attr(std::move(next).error()));
      if (!*next) return Ok{};
      const xml::Attribute& at = **next;
      // Checked for each attribute, including those not used below, so bad UTF-8 in an unknown
      // attribute also fails the reading.
      TAVRO_TRY(validate_utf8(at.value));
      // A number that does not parse becomes 0 instead of an error: distT="abc" gives 0. The sizes
      // in extent() and the docPr id are strict.
      const auto lenient = [&](int64_t& field) {
        auto v = parse_int<int64_t>(at.value);
        field = v ? *v : 0;
      };
      if (at.name == "distT") lenient(a.dist_t);
      if (at.name == "distB") lenient(a.dist_b);
      if (at.name == "distL") lenient(a.dist_l);
      if (at.name == "distR") lenient(a.dist_r);
      if (at.name == "behindDoc") a.behind_doc = at.value == "true" || at.value == "1";
      if (at.name == "relativeHeight") {
        auto v = parse_int<uint32_t>(at.value);
        a.relative_height = v ? *v : 0;
      }
    }
  }

  // The picture-path step of a child of `parent`, 0 when it is off the path.
  uint8_t picture_step(const DrawingFrame& parent, const Event& tag, const WordPrefixScope& scope) const {
    const std::string_view local = local_name(tag.name);
    // The step grows by one per level, and only for a direct child. An inline root is 1, a:graphic
    // 2, a picture graphicData 3, pic:pic 4, blipFill 5 and blip 6. A pic:pic inside a group has a
    // parent with step 0, so it gets 0 and is not counted as a picture.
    switch (parent.picture_step) {
      case 1:
        return local == "graphic" && in_namespace(scope, tag.name, kDrawingMainNamespace) ? 2 : 0;
      case 2: {
        if (local != "graphicData" || !in_namespace(scope, tag.name, kDrawingMainNamespace)) return 0;
        // The URI decides the kind of content: a chart's graphicData has the same name but leaves
        // the picture path here.
        return first_uri(tag) == kDrawingPictureNamespace ? 3 : 0;
      }
      case 3: return local == "pic" && in_namespace(scope, tag.name, kDrawingPictureNamespace) ? 4 : 0;
      case 4: return local == "blipFill" && in_namespace(scope, tag.name, kDrawingPictureNamespace) ? 5 : 0;
      case 5: return local == "blip" && in_namespace(scope, tag.name, kDrawingMainNamespace) ? 6 : 0;
      default: return 0;
    }
  }

  // The first attribute named exactly "uri", as written.
  static std::optional<std::string_view> first_uri(const Event& tag) {
    xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/false);
    for (;;) {
      auto next = attrs.next();
      // A malformed attribute list is treated like a missing uri, so this lookup itself never
      // fails the reading.
      if (!next || !*next) return std::nullopt;
      if ((**next).name == "uri") return (**next).value;
    }
  }

  // Everything a tag tells, start or empty; `step` is its picture-path step.
  Result<void, xml::OxmlError> common(const Event& tag, const WordPrefixScope& scope, uint8_t step) {
    const std::string_view local = local_name(tag.name);
    if (step == 4) ++out_.pictures;
    if (step == 6) {
      ++out_.blips;
      // Later blips are only counted. With two of them fill_common gives out no ids, so their
      // attributes are not needed.
      if (out_.blips == 1) {
        TAVRO_ASSIGN_OR_RETURN(RelationshipAttribute embed, relationship_attribute(tag, scope, "embed"));
        TAVRO_ASSIGN_OR_RETURN(RelationshipAttribute link, relationship_attribute(tag, scope, "link"));
        out_.embed = std::move(embed.value);
        out_.link = std::move(link.value);
        out_.blip_doubled = embed.twice || link.twice;
      }
    }
    // Both callers run common() before any frame is pushed for this tag, so stack_.back() is its
    // parent: the chart must be a direct child of a chart's graphicData.
    if (!out_.chart_decided && stack_.back().chart_data && local == "chart" &&
        in_namespace(scope, tag.name, kDrawingChartNamespace)) {
      out_.chart_decided = true;
      TAVRO_ASSIGN_OR_RETURN(RelationshipAttribute id, relationship_attribute(tag, scope, "id"));
      out_.chart_rel_id = std::move(id.value);
    }
    if (is_doc_pr_element(tag, scope)) TAVRO_TRY(doc_pr(tag));
    return Ok{};
  }

  Result<void, xml::OxmlError> doc_pr(const Event& tag) {
    // Taken before the flag is set on the next line; the other way round no docPr would ever count
    // as the first.
    const bool first = !out_.doc_pr_seen;
    out_.doc_pr_seen = true;
    xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/true);
    return xml::for_each_attribute(
        attrs,
        [&](const xml::Attribute& a) -> Result<void, xml::OxmlError> {
          if (a.name == "id") {
            auto decoded = xml::unescape(a.value);
            if (!decoded) return Err(xml::OxmlError::xml(std::move(decoded).error()));
            // References are resolved before parsing, so the text &#49;2 becomes 12. A value that
            // is not a uint32_t fails the whole drawing, in a later docPr as well as in the first.
            auto id = parse_int<uint32_t>(*decoded);
            if (!id) return Err(parse_int_error(id.error()));
            out_.doc_pr_id_read = true;
            // Only the first docPr gives the id, while the name and description below come from
            // the last docPr that has them.
            if (first) {
              out_.first_doc_pr_id = *id;
              out_.first_doc_pr_has_id = true;
            }
          } else if (a.name == "name" || a.name == "descr") {
            auto decoded = xml::unescape(a.value);
            if (!decoded) return Err(xml::OxmlError::xml(std::move(decoded).error()));
            (a.name == "name" ? out_.name : out_.description) = std::move(decoded).value();
          }
          return Ok{};
        },
        xml::OxmlError::xml_attr);
  }

  Result<void, xml::OxmlError> extent(const Event& tag) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> cx, plain_attribute(tag, "cx"));
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> cy, plain_attribute(tag, "cy"));
    const auto parse = [&](const std::optional<std::string>& text, int64_t& field) -> Result<void, xml::OxmlError> {
      // An absent attribute leaves the field as it is, while one that is present must parse as a
      // number.
      if (!text) return Ok{};
      auto v = parse_int<int64_t>(*text);
      if (!v) return Err(parse_int_error(v.error()));
      field = *v;
      return Ok{};
    };
    TAVRO_TRY(parse(cx, out_.extent_cx));
    TAVRO_TRY(parse(cy, out_.extent_cy));
    return Ok{};
  }

  // Created on first use, so an anchor with neither shape properties nor a text box keeps `shape`
  // unset.
  CT_Shape& shape() {
    if (!out_.anchor_fields.shape) out_.anchor_fields.shape = CT_Shape{};
    return *out_.anchor_fields.shape;
  }

  // Reads the attributes and then the content through the matching end tag. start() therefore
  // returns right after calling it and pushes no frame.
  Result<void, xml::OxmlError> position(const Event& tag, bool horizontal) {
    xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/true);
    CT_Anchor& a = out_.anchor_fields;
    for (;;) {
      auto next = attrs.next();
      if (!next) return Err(xml::OxmlError::xml_attr(std::move(next).error()));
      if (!*next) break;
      if ((**next).name != "relativeFrom") continue;
      TAVRO_TRY(validate_utf8((**next).value));
      if (horizontal) {
        // An unknown token becomes Page here, as it does for the vertical case.
        a.pos_h_relative_from = parse_st_rel_from_h((**next).value);
      } else {
        a.pos_v_relative_from = parse_st_rel_from_v((**next).value);
      }
    }
    for (;;) {
      auto ev = reader_.next();
      if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
      if (ev->is_eof()) return Ok{};
      if (ev->is_end() && ev->name == tag.name) return Ok{};
      if (!ev->is_start()) continue;
      const std::string_view local = local_name(ev->name);
      if (local != "posOffset" && local != "align") continue;
      // trim_ascii returns a view, so the text is copied within the same expression, before what
      // the view points into can go away.
      const std::string text(trim_ascii(xml::read_element_text(reader_, ev->name)));
      if (local == "posOffset") {
        // Lenient like the anchor's distances: an offset that does not parse is 0. An unknown
        // alignment leaves the field below without a value.
        auto v = parse_int<int64_t>(text);
        (horizontal ? a.pos_h_offset : a.pos_v_offset) = v ? *v : 0;
      } else if (horizontal) {
        a.pos_h_align = parse_st_align_h(text);
      } else {
        a.pos_v_align = parse_st_align_v(text);
      }
    }
  }

  Result<void, xml::OxmlError> shape_properties(const Event& tag) {
    // The capture consumes the element through its end tag, so no frame is needed, and the same
    // bytes serve both the summary and the typed reader.
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, tag));
    // Each spPr of an anchor that comes here replaces the summary, while the typed properties
    // below are tried only once per drawing.
    if (out_.anchor) {
      ShapeSummary summary = summarize_shape_properties(raw);
      shape().preset = std::move(summary.preset);
      shape().solid_fill = std::move(summary.solid_fill);
    }
    if (!out_.shape_properties_tried) {
      out_.shape_properties_tried = true;
      // A DrawingML value the typed reader refuses does not stop the document: the
      // element stays in raw_xml and only its typed view is missing.
      if (auto typed = drawing::read_shape_properties(raw)) out_.shape_properties = std::move(typed).value();
    }
    return Ok{};
  }

  Result<void, xml::OxmlError> start(const Event& ev) {
    // A reference into stack_, valid only until the push_back at the end of this method, so
    // everything taken from the parent is read before that.
    DrawingFrame& parent = stack_.back();
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, parent.scope));
    const std::string_view local = local_name(ev.name);
    const uint8_t step = picture_step(parent, ev, scope);
    // Must come before the branches below, since several of them consume the element and return,
    // and the counts, ids and docPr would then be missed.
    TAVRO_TRY(common(ev, scope, step));
    // The tag itself has been read by common(), and nothing below it is wanted. Skipping also
    // consumes the end tag, which keeps the frames paired.
    if (local == "blip" || is_doc_pr_element(ev, scope)) {
      TAVRO_TRY(xml::skip_element(reader_, ev.name));
      return Ok{};
    }
    if (out_.anchor) {
      if (local == "positionH" || local == "positionV") return position(ev, local == "positionH");
      // Only the kind of wrapping is modelled. Content such as a wrap polygon is skipped here and
      // stays in raw_xml.
      if (const auto wrap = token_enum<WrapType>(kWrapNames, local)) {
        out_.anchor_fields.wrap = *wrap;
        TAVRO_TRY(xml::skip_element(reader_, ev.name));
        return Ok{};
      }
    }
    if (local == "spPr") return shape_properties(ev);
    // Passed down from frame to frame, so a paragraph deeper in the text box, for example in a
    // table cell, is still recognised.
    const bool text_box = parent.text_box || (out_.anchor && local == "txbxContent");
    // Each text box content starts the list again, so after several of them the paragraphs of the
    // last one remain.
    if (out_.anchor && local == "txbxContent") shape().text.clear();
    // A paragraph is read while the depth is at most 7. At 8 it falls through and is walked like
    // any other element, with a frame of its own and nothing added to the text.
    if (parent.text_box && is_word_qname(ev.name, "p", scope) && TextBoxGuard::depth() < kMaxTextBoxNesting) {
      TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
      auto p = [&] {
        // The guard lives only inside the lambda, so the depth counts the paragraph during its
        // reading and drops before the result is stored. Drawings in that paragraph come back to
        // this check through their own walk.
        const TextBoxGuard guard;
        return read_text_box_paragraph(raw, scope);
      }();
      if (!p) return Err(std::move(p).error());
      shape().text.push_back(Box<CT_P>(std::move(p).value()));
      return Ok{};
    }
    DrawingFrame frame{std::move(scope), step, false, text_box};
    // `scope` was moved into the frame on the line above, so the lookup has to use frame.scope.
    frame.chart_data = local == "graphicData" && in_namespace(frame.scope, ev.name, kDrawingMainNamespace) &&
                       first_uri(ev) == kDrawingChartNamespace;
    stack_.push_back(std::move(frame));
    return Ok{};
  }

  // An empty tag has no end event, so no frame is pushed for it; a push here would never be
  // popped.
  Result<void, xml::OxmlError> empty(const Event& ev) {
    const DrawingFrame& parent = stack_.back();
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, parent.scope));
    const std::string_view local = local_name(ev.name);
    TAVRO_TRY(common(ev, scope, picture_step(parent, ev, scope)));
    if (local == "extent") return extent(ev);
    if (out_.anchor) {
      if (const auto wrap = token_enum<WrapType>(kWrapNames, local)) out_.anchor_fields.wrap = *wrap;
    }
    // The typed reader takes the text of an element, so the empty tag is written out again for it.
    // This also uses up the single try, while the anchor's summary is left alone.
    if (local == "spPr" && !out_.shape_properties_tried) {
      out_.shape_properties_tried = true;
      if (auto typed = drawing::read_shape_properties(xml::serialize_empty_element(ev.content)))
        out_.shape_properties = std::move(typed).value();
    }
    return Ok{};
  }

  xml::Reader& reader_;
  Gathered& out_;
  // The open elements from the root inwards. It holds at least the root's frame whenever start()
  // or empty() runs, which both rely on when they take back().
  std::vector<DrawingFrame> stack_;
};

// Reads one captured wp:inline or wp:anchor; nothing when the copy holds no such tag.
Result<std::optional<Gathered>, xml::OxmlError> read_child(std::string_view raw, bool anchor,
                                                            const WordPrefixScope& scope) {
  // The completed copy serves only for reading. The caller keeps the captured bytes for raw_xml.
  TAVRO_ASSIGN_OR_RETURN(std::string standalone, analyze_fragment_namespaces(raw, scope));
  xml::Reader reader(standalone);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    if (ev->is_eof()) return std::optional<Gathered>();
    if (ev->is_start() && local_name(ev->name) == (anchor ? "anchor" : "inline")) {
      Gathered g;
      g.anchor = anchor;
      TAVRO_TRY(DrawingWalk(reader, g).run(*ev, scope));
      // Two different failures: no docPr had an id at all, or a later one had it but the first did
      // not. Past both checks first_doc_pr_id holds a value.
      if (!g.doc_pr_id_read) return Err(xml::OxmlError::missing_element("wp:docPr/@id"));
      if (!g.first_doc_pr_has_id)
        return Err(xml::OxmlError::invalid_value("wp:docPr requires an unqualified id attribute"));
      return std::optional<Gathered>(std::move(g));
    }
  }
}

// Fills the fields that inline and anchor have in common and moves them out of `g`. It
// dereferences first_doc_pr_id, so `g` must come from read_child, which refuses a drawing whose
// first docPr has no id.
template <class Target>
void fill_common(Target& t, Gathered& g, std::string raw) {
  t.doc_pr_id = *g.first_doc_pr_id;
  t.extent_cx = g.extent_cx;
  t.extent_cy = g.extent_cy;
  // The ids are given only when they are unambiguous. Two pictures with one blip each give counts
  // of 2 and 2, so both ids stay unset and the pictures live only in raw_xml. A blip with a link
  // but no embed gives neither id.
  if (g.pictures == 1 && g.blips == 1 && g.embed && !g.blip_doubled) {
    t.embed_id = std::move(*g.embed);
    t.link_id = std::move(g.link);
  }
  t.chart_rel_id = std::move(g.chart_rel_id);
  t.description = std::move(g.description);
  t.name = std::move(g.name);
  t.raw_xml = std::move(raw);
  t.shape_properties = std::move(g.shape_properties);
}

}  // namespace

// Never fails: an unknown token reads as Page, so a caller cannot tell it from a written "page".
// The vertical version does the same, while the two alignment parsers return nullopt.
ST_RelFromH parse_st_rel_from_h(std::string_view token) {
  return token_enum<ST_RelFromH>(kRelFromH, token).value_or(ST_RelFromH::Page);
}
ST_RelFromV parse_st_rel_from_v(std::string_view token) {
  return token_enum<ST_RelFromV>(kRelFromV, token).value_or(ST_RelFromV::Page);
}
std::optional<ST_AlignH> parse_st_align_h(std::string_view token) { return token_enum<ST_AlignH>(kAlignH, token); }
std::optional<ST_AlignV> parse_st_align_v(std::string_view token) { return token_enum<ST_AlignV>(kAlignV, token); }
// The value is used as an index without a range check, so it must be one of the enumerators the
// table covers. The same holds for the four functions below.
std::string_view st_rel_from_h_token(ST_RelFromH v) { return kRelFromH[static_cast<size_t>(v)]; }
std::string_view st_rel_from_v_token(ST_RelFromV v) { return kRelFromV[static_cast<size_t>(v)]; }
std::string_view st_align_h_token(ST_AlignH v) { return kAlignH[static_cast<size_t>(v)]; }
std::string_view st_align_v_token(ST_AlignV v) { return kAlignV[static_cast<size_t>(v)]; }
std::string_view wrap_type_name(WrapType v) { return kWrapNames[static_cast<size_t>(v)]; }

// Expects the reader just after the start tag of the drawing and consumes through its end tag.
// When several inlines are present the last one read remains, likewise for anchors, and one of
// each can be set together.
Result<CT_Drawing, xml::OxmlError> read_drawing(xml::Reader& reader, const WordPrefixScope& scope) {
  CT_Drawing drawing;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, reader.next());
    // Each child is skipped or captured whole, so the end tags of nested drawings are not seen
    // here and the first one named drawing is this element's own.
    if (ev.is_eof() || (ev.is_end() && local_name(ev.name) == "drawing")) return drawing;
    if (!ev.is_start()) continue;
    const std::string_view local = local_name(ev.name);
    if (local != "inline" && local != "anchor") {
      TAVRO_TRY(xml::skip_element(reader, ev.name));
      continue;
    }
    // Captured before anything is interpreted, so raw_xml also keeps what the model does not
    // cover.
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, ev));
    const bool anchor = local == "anchor";
    TAVRO_ASSIGN_OR_RETURN(std::optional<Gathered> g, read_child(raw, anchor, scope));
    if (!g) continue;
    if (anchor) {
      // Only anchor_fields is moved out here. fill_common then takes the other members of `g`,
      // which are still intact.
      CT_Anchor a = std::move(g->anchor_fields);
      fill_common(a, *g, std::move(raw));
      drawing.anchor = std::move(a);
    } else {
      CT_Inline i;
      fill_common(i, *g, std::move(raw));
      drawing.inline_ = std::move(i);
    }
  }
}

// Returns the first drawing found inside a Choice; one that stands only in a Fallback is passed
// over. An error also gives nullopt, and no later drawing is tried after one that fails.
std::optional<CT_Drawing> read_alternate_content_drawing(std::string_view captured, const WordPrefixScope& scope) {
  xml::Reader reader(captured);
  // One scope per open element, so the drawing sees the declarations on its way down.
  std::vector<WordPrefixScope> scopes{scope};
  // The number of Choice elements now open. A count rather than a flag, because a Choice may hold
  // another AlternateContent with its own Choice.
  int choices = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return std::nullopt;
    if (ev->is_end()) {
      if (local_name(ev->name) == "Choice" && choices > 0) --choices;
      // The caller's scope at the bottom is never popped, so scopes.back() stays valid even after
      // the outermost end tag.
      if (scopes.size() > 1) scopes.pop_back();
      continue;
    }
    if (!ev->is_start()) continue;
    auto inner = extend_namespace_scope(ev->content, scopes.back());
    if (!inner) return std::nullopt;
    const std::string_view local = local_name(ev->name);
    if (local == "drawing" && choices > 0) {
      // The reader stands just after the drawing's start tag, as read_drawing expects, and `inner`
      // includes the declarations on that tag.
      auto d = read_drawing(reader, *inner);
      if (!d) return std::nullopt;
      return std::move(d).value();
    }
    if (local == "Choice") ++choices;
    scopes.push_back(std::move(inner).value());
  }
}

// Accepts exactly one Word pict that holds exactly one VML rect marked as a rule. The states only
// move forward, and whatever does not fit the current state gives false, as do malformed XML and
// an input that ends early.
bool is_horizontal_rule_pict(std::string_view captured, const WordPrefixScope& scope) {
  enum class State { ExpectPict, InPict, InRule, RuleSeen, AfterPict };
  State state = State::ExpectPict;
  std::vector<WordPrefixScope> scopes{scope};
  xml::Reader reader(captured);
  const auto flagged = [](const Event& tag, const WordPrefixScope& s) {
    xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/true);
    std::optional<bool> flag;
    for (;;) {
      auto next = attrs.next();
      if (!next) return false;
      if (!*next) return flag.value_or(false);
      const xml::Attribute& a = **next;
      if (local_name(a.name) != "hr" || namespace_of_prefix(s, xml::name_prefix(a.name)) != kVmlOfficeNamespace)
        continue;
      // A second hr in the same namespace, written with another prefix, makes the flag ambiguous,
      // so the answer is false.
      if (flag) return false;
      auto v = xml::unescape(a.value);
      if (!v) return false;
      flag = *v == "t" || *v == "true";
    }
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    switch (ev->kind) {
      case xml::EventKind::Eof: return state == State::AfterPict;
      case xml::EventKind::Text:
        // Layout whitespace between the tags is allowed, with the form feed added to the XML
        // whitespace. Any other character means the pict holds text.
        for (char c : ev->content)
          if (!xml::is_xml_space(c) && c != '\f') return false;
        continue;
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        auto inner = extend_namespace_scope(ev->content, scopes.back());
        if (!inner) return false;
        const bool rect = local_name(ev->name) == "rect" && in_namespace(*inner, ev->name, kVmlNamespace);
        if (state == State::ExpectPict && ev->is_start() && local_name(ev->name) == "pict" &&
            in_namespace(*inner, ev->name, kWordMainNamespace)) {
          state = State::InPict;
        } else if (state == State::InPict && rect && flagged(*ev, *inner)) {
          // An empty rect has no end tag to wait for, so it goes straight to RuleSeen.
          state = ev->is_start() ? State::InRule : State::RuleSeen;
        } else {
          // Reached, among others, by any element inside the rect, by a second rect and by a rect
          // without the flag.
          return false;
        }
        // Pushed only for a start tag, since only that is followed by an end tag that pops it.
        if (ev->is_start()) scopes.push_back(std::move(inner).value());
        continue;
      }
      case xml::EventKind::End: {
        // The scope of the element being closed, with its own declarations, so a prefix declared
        // on the tag itself still resolves. It must be used before the pop below.
        const WordPrefixScope& s = scopes.back();
        if (state == State::InRule && local_name(ev->name) == "rect" && in_namespace(s, ev->name, kVmlNamespace)) {
          state = State::RuleSeen;
        } else if (state == State::RuleSeen && local_name(ev->name) == "pict" &&
                   in_namespace(s, ev->name, kWordMainNamespace)) {
          state = State::AfterPict;
        } else {
          return false;
        }
        if (scopes.size() > 1) scopes.pop_back();
        continue;
      }
      default:
        return false;
    }
  }
}

// Works on local names alone and never fails: on malformed input it returns what it has found so
// far.
ShapeSummary summarize_shape_properties(std::string_view captured) {
  ShapeSummary out;
  xml::Reader reader(captured);
  bool in_solid_fill = false;
  // Counts open ln elements, so that an outline colour is not taken for the fill. With only an
  // outline of FF0000, srgbClr is met at depth 1 and solid_fill stays unset; a solidFill outside
  // ln is met at depth 0 and counts.
  uint64_t line_depth = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return out;
    const std::string_view local = local_name(ev->name);
    if (ev->is_end()) {
      if (local == "solidFill") in_solid_fill = false;
      if (local == "ln" && line_depth > 0) --line_depth;
      continue;
    }
    if (!ev->is_tag()) continue;
    if (ev->is_start() && local == "solidFill") in_solid_fill = true;
    if (ev->is_start() && local == "ln") ++line_depth;
    // Matches the whole attribute name and returns the value as written, without resolving
    // references. A malformed list counts as an absent attribute.
    const auto exact = [&](std::string_view name) -> std::optional<std::string_view> {
      xml::Attributes attrs(ev->content, 0, /*check_duplicates=*/false);
      for (;;) {
        auto next = attrs.next();
        if (!next || !*next) return std::nullopt;
        if ((**next).name == name) return (**next).value;
      }
    };
    if (local == "prstGeom") {
      const std::optional<std::string_view> prst = exact("prst");
      // The last prstGeom decides: one without a prst, or with invalid UTF-8 in it, clears an
      // earlier preset. The fill colour below works the other way and keeps the first value found.
      out.preset = prst && is_valid_utf8(*prst) ? std::optional<std::string>(std::string(*prst)) : std::nullopt;
    } else if (local == "srgbClr" && in_solid_fill && line_depth == 0 && !out.solid_fill) {
      if (const std::optional<std::string_view> val = exact("val")) out.solid_fill = std::string(*val);
    }
  }
}

}  // namespace tavro::oxml
