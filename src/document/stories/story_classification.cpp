// Tested by tests/cpp/document/stories/story_classification_test.cpp.
//
// The allowed-children table follows what the body, table, content-control, run and
// tracked-change readers descend into; everything else they keep as retained XML, and
// so it is opaque here. The pairs across namespaces are the two ways a text box is
// reached: VML shapes under w:pict or w:object, and DrawingML shapes under w:drawing.
#include "document/stories/story_classification.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "core/parse_int.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "document/scan/story_element_xml.h"
#include "oxml/body/paragraph_helpers.h"
#include "oxml/body/revision.h"
#include "oxml/common/namespaces.h"
#include "oxml/content_control/content_control.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {

// Decides, for each opening tag a walk meets, whether the model reads the element or keeps it as
// raw XML, and returns the answer as a StoryFrame. The last frame of the caller's stack is taken
// as the parent, so opacity, control level and prefixes flow down from frame to frame and the
// stack has to mirror the open elements. Fixed name tables settle ordinary elements. Content
// controls, tracked changes and non-empty simple fields that pass the tables are cut out of the
// XML and tried on the oxml readers, with the outcome shared through the VerdictScope.
constexpr std::string_view kVmlNamespace = "urn:schemas-microsoft-com:vml";
constexpr std::string_view kWordprocessingGroupNamespace =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
template <size_t N>
bool one_of(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The block containers: a story element and what holds blocks like one.
constexpr std::string_view kBlockContainers[] = {"body", "hdr", "ftr", "tc", "comment", "footnote", "endnote", "txbxContent"};
constexpr std::string_view kVmlShapes[] = {"arc", "line", "oval", "rect", "curve", "shape", "group", "polyline", "roundrect"};
// The same names without group: transparent_pair lets a group lead to further shapes, but not
// straight to a textbox.
constexpr std::string_view kVmlTextBoxShapes[] = {"arc", "line", "oval", "rect", "curve", "shape", "polyline", "roundrect"};
// Serves two ends: these names are matched as parents and children in the tables below, and
// w_element_is_opaque sends each of them to the revision reader. A name added here changes both.
constexpr std::string_view kRevisionElements[] = {"del", "ins", "moveTo", "moveFrom"};
constexpr std::string_view kRunChildren[] = {"t",       "cr",          "br",         "tab",           "sym",
                                "rPr",     "pict",        "object",     "fldChar",       "delText",
                                "drawing", "instrText",   "softHyphen", "delInstrText",  "noBreakHyphen",
                                "commentReference",       "endnoteReference",            "footnoteReference",
                                "lastRenderedPageBreak"};
constexpr std::string_view kParagraphChildren[] = {"r",         "del",      "ins",       "pPr",           "sdt",
                                      "moveTo",    "proofErr", "moveFrom",  "fldSimple",     "hyperlink",
                                      "bookmarkEnd", "bookmarkStart", "commentRangeEnd", "commentRangeStart"};

DocumentError story_error(std::string_view message, std::string_view detail) {
  return DocumentError::other(str_cat({message, detail}));
}

// Whether the W element `child` may stand in the W element `parent`.
bool allowed_w_child(const StoryFrame& parent, std::string_view child) {
  const std::string_view p = parent.local;
  if (p == "document") return child == "body";
  // Has to come before the kBlockContainers test, which also matches tc. In the other order a cell
  // would refuse tcPr and accept sectPr.
  if (p == "tc") return one_of(child, {"p", "tbl", "sdt", "tcPr"});
  if (one_of(p, kBlockContainers)) return one_of(child, {"p", "tbl", "sdt", "sectPr"});
  if (p == "comments") return child == "comment";
  if (p == "footnotes") return child == "footnote";
  if (p == "endnotes") return child == "endnote";
  if (p == "tbl") return one_of(child, {"tr", "sdt", "tblPr", "tblGrid"});
  if (p == "tr") return one_of(child, {"tc", "sdt", "trPr"});
  if (p == "sdt") return one_of(child, {"sdtPr", "sdtEndPr", "sdtContent"});
  if (p == "p") return one_of(child, kParagraphChildren);
  // sdt is absent here although a paragraph allows it. An sdt directly inside w:ins is therefore
  // opaque without a reader test, even though sdt_level_by_parent still gives its frame the run
  // level.
  if (one_of(p, kRevisionElements)) return one_of(child, {"r", "del", "ins", "moveTo", "moveFrom", "hyperlink"});
  if (p == "hyperlink") return one_of(child, {"r", "del", "ins", "moveTo", "moveFrom"});
  if (p == "fldSimple") return child == "r";
  if (p == "r") return one_of(child, kRunChildren);
  // What the content may hold depends on where its control stands. An sdt under tbl has level 1,
  // its sdtContent copies that 1, and so only tr or another sdt is allowed inside.
  if (p == "sdtContent") {
    if (child == "sdt") return true;
    switch (parent.control_level) {
      case kBlockControlLevel: return child == "p" || child == "tbl";
      case kRowControlLevel: return child == "tr";
      case kCellControlLevel: return child == "tc";
      // The control reader reads a tracked change among its runs too.
      case kRunControlLevel: return child == "r" || one_of(child, kRevisionElements);
      // Reached when sdtContent carries kNoControlLevel, as it does when it is the root of a walk.
      // A nested sdt got past the test above, but it inherits the missing level and
      // tested_element_is_opaque then rules it opaque.
      default: return false;
    }
  }
  // A W parent not named above has no transparent W children. Thus pPr under p is itself
  // transparent, while everything inside it is opaque.
  return false;
}

// The pairs of parent and child across (or outside) W through which the model reads
// drawings and text boxes.
bool transparent_pair(const StoryFrame& parent, StoryNamespace ns, std::string_view local) {
  // Each call checks one step of a longer path. The VML route is pict, shape, textbox,
  // txbxContent; the DrawingML route is drawing, inline or anchor, graphic, graphicData, wsp,
  // txbx, txbxContent. Both end in a W element, after which allowed_w_child takes over for its
  // blocks. A step missing here makes everything below it opaque.
  const std::string_view p = parent.local;
  switch (parent.ns) {
    case StoryNamespace::W:
      if (p == "pict" || p == "object") return ns == StoryNamespace::Vml && one_of(local, kVmlShapes);
      if (p == "drawing") return ns == StoryNamespace::Wp && (local == "anchor" || local == "inline");
      return false;
    case StoryNamespace::Vml:
      if (p == "group") return ns == StoryNamespace::Vml && one_of(local, kVmlShapes);
      if (p == "textbox") return ns == StoryNamespace::W && local == "txbxContent";
      return one_of(p, kVmlTextBoxShapes) && ns == StoryNamespace::Vml && local == "textbox";
    case StoryNamespace::Wp:
      return (p == "anchor" || p == "inline") && ns == StoryNamespace::A && local == "graphic";
    case StoryNamespace::A:
      if (p == "graphic") return ns == StoryNamespace::A && local == "graphicData";
      return p == "graphicData" && ((ns == StoryNamespace::Pic && local == "pic") ||
                                    (ns == StoryNamespace::Wps && local == "wsp") ||
                                    (ns == StoryNamespace::Wpg && local == "wgp"));
    case StoryNamespace::Wps:
      if (p == "wsp") return ns == StoryNamespace::Wps && local == "txbx";
      return p == "txbx" && ns == StoryNamespace::W && local == "txbxContent";
    case StoryNamespace::Wpg:
      // grpSp may hold another grpSp, so groups nest to any depth and a shape at the bottom is
      // still reached.
      return (p == "wgp" || p == "grpSp") &&
             ((ns == StoryNamespace::Wps && local == "wsp") || (ns == StoryNamespace::Wpg && local == "grpSp"));
    // A picture is the end of its path: pic itself is transparent under graphicData, but its
    // children are not.
    case StoryNamespace::Pic:
    case StoryNamespace::Other: return false;
  }
  return false;
}

// The level of a w:sdt by its parent.
uint8_t sdt_level_by_parent(const StoryFrame* parent) {
  if (parent == nullptr || !parent->is_w()) return kNoControlLevel;
  const std::string_view p = parent->local;
  // A cell counts as a block container, so a control inside tc wraps paragraphs and tables. The
  // cell level belongs to a control directly under tr, which wraps whole cells.
  if (one_of(p, kBlockContainers)) return kBlockControlLevel;
  if (p == "tbl") return kRowControlLevel;
  if (p == "tr") return kCellControlLevel;
  if (one_of(p, {"p", "del", "ins", "moveTo", "moveFrom", "fldSimple", "hyperlink"})) return kRunControlLevel;
  // A control nested directly in another's content stands at the same level as the outer one,
  // which the sdtContent frame has copied from its sdt.
  if (p == "sdtContent") return parent->control_level;
  return kNoControlLevel;
}

// The content-control reader's context code for a level.
uint8_t reader_context(uint8_t level) {
  switch (level) {
    case kBlockControlLevel: return oxml::kBlockLevel;
    case kRowControlLevel: return oxml::kRowLevel;
    case kCellControlLevel: return oxml::kCellLevel;
    // Takes kRunControlLevel, but would also turn kNoControlLevel into run level.
    // tested_element_is_opaque returns before that can happen; any other caller has to pass a real
    // level.
    default: return oxml::kRunLevel;
  }
}

// The bytes of the element whose tag is `tag`, up to its matching end.
Result<std::string_view, DocumentError> element_fragment(const xml::Event& tag, std::string_view xml) {
  // For an Empty tag this is already the end of the element. Only a Start tag needs the scan for
  // its matching end.
  size_t end = tag.end;
  if (tag.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(end, extract_story_element_xml(xml, tag.begin));
  }
  // Checked before the subtraction below, which is unsigned and would wrap to a huge length if end
  // lay before begin.
  if (tag.begin > end || end > xml.size()) {
    return Err(DocumentError::other("story element lies outside its source part"));
  }
  return xml.substr(tag.begin, end - tag.begin);
}

// The number of content controls the model reads around an element below `stack`.
size_t enclosing_control_count(const std::vector<StoryFrame>& stack) {
  // Counts sdt frames only, not their sdtContent, so one control around the element adds one and
  // not two.
  return static_cast<size_t>(std::count_if(stack.begin(), stack.end(),
                                           [](const StoryFrame& f) { return f.is_transparent_w("sdt"); }));
}

// The reader test of a tested element (see w_element_is_opaque).
Result<bool, DocumentError> tested_element_is_opaque(const std::vector<StoryFrame>& stack, std::string_view local,
                                                     const xml::Event& tag, std::string_view xml) {
  uint8_t level = kNoControlLevel;
  if (local == "sdt") {
    level = sdt_level_by_parent(stack.empty() ? nullptr : &stack.back());
    if (level == kNoControlLevel) return true;
    // The content-control reader leaves a control this deep as XML inside its parent.
    if (enclosing_control_count(stack) >= oxml::kMaxContentControlDepth) return true;
  }
  // The fragment is cut away from its ancestors and lacks their xmlns declarations. The readers
  // learn from this set which prefixes mean W: the parent's, adjusted by the tag's own
  // declarations, plus the prefix the element itself uses.
  const oxml::WordPrefixScope parent_prefixes = stack.empty() ? oxml::WordPrefixScope{} : stack.back().w_prefixes;
  TAVRO_ASSIGN_OR_RETURN(oxml::WordPrefixScope prefixes,
                         scan_story_namespace_declarations(tag.content, parent_prefixes, true));
  TAVRO_ASSIGN_OR_RETURN(std::string_view fragment, element_fragment(tag, xml));
  // The readers answer whether they can read the fragment; opacity is the opposite, hence the
  // negation in all three returns.
  if (local == "sdt") return !content_control_source_parses(fragment, prefixes, level);
  if (local == "fldSimple") return !oxml::is_readable_run_xml(fragment, prefixes);
  return !oxml::revision_xml_is_readable(fragment, prefixes);
}

// Step 4 of the classification: a W element allowed where it stands.
Result<bool, DocumentError> w_element_is_opaque(const std::vector<StoryFrame>& stack, std::string_view local,
                                                const xml::Event& tag, std::string_view xml, VerdictScope verdicts) {
  const bool empty = tag.is_empty();
  // An empty fldSimple is left out because the branch below makes it opaque without a reader.
  // Empty controls and empty tracked changes are still tested.
  const bool tested = local == "sdt" || one_of(local, kRevisionElements) || (local == "fldSimple" && !empty);
  if (!tested) {
    if (local == "fldSimple") return true;
    // An empty pict, drawing or hyperlink is opaque, whereas other untested elements, such as an
    // empty p or r, stay transparent.
    return empty && (local == "pict" || local == "drawing" || local == "hyperlink");
  }
  // Verdicts are keyed by part offset so that walks over different fragments agree. With from 50
  // and content_start 80, to_part is -30 modulo 2**64; a tag at fragment offset 95 then wraps
  // round to part offset 65.
  const size_t part_offset = tag.begin + verdicts.to_part;
  if (verdicts.verdicts != nullptr) {
    if (std::optional<bool> known = verdicts.verdicts->find(part_offset)) return *known;
  }
  // A failed test returns here, before anything is noted, so an error is not remembered as a
  // verdict.
  TAVRO_ASSIGN_OR_RETURN(bool opaque, tested_element_is_opaque(stack, local, tag, xml));
  if (verdicts.verdicts != nullptr) verdicts.verdicts->note(part_offset, opaque);
  return opaque;
}

}  // namespace

StoryNamespace classify_story_namespace_uri(std::string_view uri) {
  static constexpr std::array<std::pair<std::string_view, StoryNamespace>, 7> kNamespaces = {{
      {oxml::kWordMainNamespace, StoryNamespace::W},
      {kVmlNamespace, StoryNamespace::Vml},
      {oxml::kDrawingMainNamespace, StoryNamespace::A},
      {oxml::kDrawingPictureNamespace, StoryNamespace::Pic},
      {oxml::kWordprocessingDrawingNamespace, StoryNamespace::Wp},
      {oxml::kWordprocessingShapeNamespace, StoryNamespace::Wps},
      {kWordprocessingGroupNamespace, StoryNamespace::Wpg},
  }};
  for (const auto& [name, code] : kNamespaces)
    if (name == uri) return code;
  // Other is no mere placeholder: as a parent it has no transparent children, and as a child it
  // matches no pair, so an element in an unknown namespace is opaque.
  return StoryNamespace::Other;
}

// Looks at the local name alone. The caller has to know already that the element is in the W
// namespace.
std::optional<StoryKind> classify_story_container_element(std::string_view local) {
  static constexpr std::array<std::pair<std::string_view, StoryKind>, 8> kContainers = {{
      {"body", StoryKind::Body},
      {"tc", StoryKind::TableCell},
      {"hdr", StoryKind::Header},
      {"ftr", StoryKind::Footer},
      {"footnote", StoryKind::Footnote},
      {"endnote", StoryKind::Endnote},
      {"comment", StoryKind::Comment},
      {"txbxContent", StoryKind::TextBox},
  }};
  for (const auto& [name, kind] : kContainers)
    if (name == local) return kind;
  return std::nullopt;
}

uint8_t find_enclosing_content_control_level(const std::vector<StoryFrame>& stack, StoryNamespace ns,
                                             std::string_view local) {
  if (ns != StoryNamespace::W) return kNoControlLevel;
  const StoryFrame* parent = stack.empty() ? nullptr : &stack.back();
  // sdtContent copies the level of its sdt so that allowed_w_child and a nested sdt can read it
  // from the immediate parent. Under any other parent it gets none.
  if (local == "sdtContent") return parent != nullptr && parent->is_w("sdt") ? parent->control_level : kNoControlLevel;
  if (local == "sdt") return sdt_level_by_parent(parent);
  return kNoControlLevel;
}

Result<bool, DocumentError> classify_story_child_element(const std::vector<StoryFrame>& stack, StoryNamespace ns,
                                                        std::string_view local, const xml::Event& tag,
                                                        std::string_view xml, VerdictScope verdicts) {
  if (!stack.empty()) {
    const StoryFrame& parent = stack.back();
    // Opacity is inherited before any table or reader is consulted, so nothing inside an opaque
    // element can become transparent again.
    if (parent.opaque) return true;
    if (parent.is_w() && ns == StoryNamespace::W) {
      if (!allowed_w_child(parent, local)) return true;
    } else {
      // Where parent or child is outside W, the pair table is the final word. txbxContent entered
      // from a textbox thus never reaches the reader tests.
      return !transparent_pair(parent, ns, local);
    }
  } else if (ns != StoryNamespace::W) {
    return true;
  }
  // A W element at the root arrives here without an allowed-children check, as it has no parent; a
  // walk may therefore start at a p or a tc.
  return w_element_is_opaque(stack, local, tag, xml, verdicts);
}

Result<bool, DocumentError> read_story_owner_attributes(const xml::NsReader& reader, const xml::Event& tag) {
  bool special = false;
  std::optional<int32_t> id;
  xml::Attributes attributes(tag, /*check_duplicates=*/false);
  auto walked = xml::for_each_attribute(
      attributes,
      [&](const xml::Attribute& a) -> Result<void, DocumentError> {
        // An attribute without a prefix is in no namespace, even where W is the default one, so it
        // cannot be the W type or id.
        if (a.name.find(':') == std::string_view::npos) return Ok{};
        const xml::ResolvedName name = reader.resolve_attribute(a.name);
        if (!name.ns.is(oxml::kWordMainNamespace)) return Ok{};
        if (name.local == "type") {
          auto value = xml::unescape(a.value);
          if (!value) return Err(story_error("story owner type decode failed: ", value.error().to_string()));
          special = *value == "separator" || *value == "continuationSeparator" || *value == "continuationNotice";
        } else if (name.local == "id") {
          auto value = xml::unescape(a.value);
          if (!value) return Err(story_error("story owner id decode failed: ", value.error().to_string()));
          auto parsed = parse_int<int32_t>(*value);
          // An id that is not a 32-bit number is no error: it clears the value and the note counts
          // as not ordinary.
          id = parsed ? std::optional<int32_t>(*parsed) : std::nullopt;
        }
        return Ok{};
      },
      [](xml::Error e) { return story_error("story owner attribute scan failed: ", e.to_string()); });
  TAVRO_TRY(std::move(walked));
  // Id 2 with no type gives true; id 0, id -1, a missing id, or id 2 with type separator all give
  // false.
  return id.has_value() && *id > 0 && !special;
}

Result<oxml::WordPrefixScope, DocumentError> scan_story_namespace_declarations(std::string_view tag,
                                                                              const oxml::WordPrefixScope& parent,
                                                                              bool own_prefix) {
  auto prefixes = oxml::collect_word_namespace_prefixes(tag, parent);
  if (!prefixes) {
    const xml::OxmlError& e = prefixes.error();
    switch (e.kind()) {
      case xml::OxmlError::Kind::Utf8: return Err(story_error("story namespace prefix is invalid: ", e.to_string()));
      case xml::OxmlError::Kind::XmlAttr:
        return Err(story_error("story namespace declaration scan failed: ", e.to_string()));
      default: return Err(story_error("story namespace declaration decode failed: ", e.to_string()));
    }
  }
  oxml::WordPrefixScope out = std::move(*prefixes);
  if (own_prefix) {
    // The name ends at the first blank or slash, or at the end of the tag if there is neither. For
    // a tag beginning "w:sdt " the name is w:sdt and the prefix w.
    const size_t name_end = std::min(tag.find_first_of(" \t\r\n/"), tag.size());
    const std::string_view prefix = xml::name_prefix(tag.substr(0, name_end));
    if (!is_valid_utf8(prefix)) return Err(story_error("story element prefix is invalid: ", utf8_lossy(prefix)));
    if (std::find(out.begin(), out.end(), prefix) == out.end()) out.emplace_back(prefix);
  }
  return out;
}

bool content_control_source_parses(std::string_view fragment, const oxml::WordPrefixScope& w_prefixes,
                                   uint8_t level) {
  return oxml::content_control_fragment_reads(fragment, w_prefixes, reader_context(level));
}

Result<StoryFrame, DocumentError> classify_story_element(const std::vector<StoryFrame>& stack,
                                                        const xml::NsReader& reader, const xml::Event& tag,
                                                        std::string_view xml, std::optional<uint8_t> control_level,
                                                        VerdictScope verdicts) {
  const xml::ResolvedName name = reader.resolve_element(tag.name);
  StoryFrame frame;
  frame.qname = tag.name;
  frame.local = name.local;
  frame.start = tag.begin;
  // An element whose prefix is not bound has no URI to look up and is treated like one from an
  // unknown namespace.
  frame.ns = name.ns.is_bound() ? classify_story_namespace_uri(name.ns.uri) : StoryNamespace::Other;
  // The caller vouches for the element here: opaque keeps its default of false and no reader test
  // is run.
  if (control_level) {
    frame.control_level = *control_level;
  } else {
    frame.control_level = find_enclosing_content_control_level(stack, frame.ns, frame.local);
    TAVRO_ASSIGN_OR_RETURN(frame.opaque,
                           classify_story_child_element(stack, frame.ns, frame.local, tag, xml, verdicts));
  }
  const oxml::WordPrefixScope empty;
  // Runs for opaque frames too, as their children start from this set. The own prefix is added
  // only for W elements; otherwise the v of v:shape would be listed as a prefix for W.
  TAVRO_ASSIGN_OR_RETURN(frame.w_prefixes, scan_story_namespace_declarations(
                                               tag.content, stack.empty() ? empty : stack.back().w_prefixes,
                                               frame.is_w()));
  return frame;
}

}  // namespace tavro::document
