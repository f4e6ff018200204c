// Tested by tests/cpp/oxml/field/identity_attributes_test.cpp.
//
// The scan collects edits (a byte range of the input and its replacement) and applies
// them at the end, from the last to the first. Names are resolved by namespace, never
// by prefix. Complex fields are followed with a stack, the innermost open field taking
// the instruction text, so a field nested in another's instruction is rewritten on its
// own and the outer instruction never sees its text.
#include "oxml/field/identity_attributes.h"
#include "oxml/common/namespaces.h"

#include <algorithm>
#include <vector>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field_instruction.h"
#include "xml/attributes.h"
#include "xml/element_text.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {


// The namespace families the scan acts on. Word, WordDrawing and Drawing elements are candidates
// for rewriting; a tag in Other is never edited.
enum class Group : uint8_t { Word, WordDrawing, Drawing, Other };

// The drawing, picture and shape namespaces share one group because a cNvPr element gets the same
// treatment in all three.
Group group_of(const xml::Namespace& ns) {
  if (ns.is(kWordMainNamespace)) return Group::Word;
  if (ns.is(kWordprocessingDrawingNamespace)) return Group::WordDrawing;
  if (ns.is(kDrawingMainNamespace) || ns.is(kDrawingPictureNamespace) || ns.is(kWordprocessingShapeNamespace)) return Group::Drawing;
  return Group::Other;
}

xml::OxmlError failure(std::string_view message, std::string_view detail = {}) {
  std::string s(message);
  s += detail;
  return detail::invalid_value(std::move(s));
}

// A half-open byte range of the unchanged input. The text goes in as it stands, so it must already
// be escaped; an empty text deletes the range.
struct Edit {
  size_t begin;
  size_t end;
  std::string text;
};

// The name keeps its prefix because locate_attribute_value later finds the bytes by the written
// name, while the value is decoded so that it can be compared with the map keys.
struct AttributeValue {
  std::string qname;  // as written
  std::string value;  // unescaped
};

// The first attribute with local name `local`: in the Word namespace (`word`), or
// unprefixed.
Result<std::optional<AttributeValue>, xml::OxmlError> read_story_element_attribute(const xml::NsReader& reader,
                                                                                 const xml::Event& tag,
                                                                                 std::string_view local, bool word) {
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(failure("invalid XML attribute: ", a.error().to_string()));
    // Running out of attributes is not an error: the caller gets an empty optional and leaves the
    // tag alone.
    if (!a->has_value()) return std::optional<AttributeValue>();
    const xml::Attribute& attr = **a;
    if (xml::local_name(attr.name) != local) continue;
    const bool prefixed = attr.name.find(':') != std::string_view::npos;
    // An unprefixed XML attribute is in no namespace, so the Word lookup demands a prefix that
    // resolves to the Word namespace: asked for id, it passes over an r:id bound elsewhere and
    // goes on to w:id. The other lookup skips everything prefixed.
    if (word ? !(prefixed && reader.resolve_attribute(attr.name).ns.is(kWordMainNamespace)) : prefixed) continue;
    if (auto valid = validate_utf8(attr.value); !valid)
      return Err(failure("invalid XML attribute value: ", error_text(valid.error())));
    auto value = xml::unescape(attr.value);
    if (!value) return Err(failure("invalid XML attribute entity: ", value.error().to_string()));
    return std::optional<AttributeValue>(AttributeValue{std::string(attr.name), std::move(value).value()});
  }
}

std::string escaped_attribute(std::string_view s) {
  std::string out;
  xml::append_escaped(out, s);
  return out;
}

// Escapes for element content, where quotes may stay as they are. Going byte by byte cannot damage
// UTF-8, since the three characters are ASCII and never occur inside a multibyte sequence.
std::string escaped_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

// The state of one complex field between its begin and end characters. The decoded pieces of the
// instruction are joined in one string, and the ranges hold the source bytes of the same pieces in
// the same order. Collecting stops at the separate character, so that text of the field's result
// is not taken for instruction.
struct OpenIdentityField {
  std::string instruction;
  std::vector<std::pair<size_t, size_t>> ranges;
  bool collecting = true;
};

// A single pass over the input that consumes the reader, so run() is called once per object. The
// text and the maps are held by reference and must outlive it.
class Scan {
 public:
  Scan(std::string_view xml, const IdentityRemap& remap) : xml_(xml), remap_(remap), reader_(xml) {}

  Result<std::string, xml::OxmlError> run() {
    for (;;) {
      auto next = reader_.next();
      if (!next) return Err(failure("invalid document identity XML: ", next.error().to_string()));
      const xml::Event& ev = *next;
      if (ev.is_eof()) break;
      TAVRO_TRY(event(ev));
    }
    // Edits do not arrive in source order: those of an outer field are added at its end character,
    // after the edits of everything between its first piece and that point.
    std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out(xml_);
    // Working backwards keeps the earlier offsets valid although replacements differ in length.
    // With edits at bytes 10 and 40, changing the one at 40 first leaves byte 10 where it was.
    for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) out.replace(it->begin, it->end - it->begin, it->text);
    return out;
  }

 private:
  Result<void, xml::OxmlError> event(const xml::Event& ev) {
    const size_t depth = reader_.reader().depth();  // after a start tag: it is counted
    if (ev.is_tag()) {
      const xml::ResolvedName n = reader_.resolve_element(ev.name);
      const Group g = group_of(n.ns);
      // Until a w:body opens, tags are only checked for being that start tag, so input without one
      // yields no edits.
      if (!body_depth_) {
        if (g == Group::Word && n.local == "body" && ev.is_start()) body_depth_ = depth;
        return Ok{};
      }
      TAVRO_TRY(identity(ev, g, n.local));
      if (g == Group::Word) TAVRO_TRY(field(ev, n.local));
      // Only the outermost w:sdtPr is recorded; a nested one must not overwrite the depth, or its
      // end tag would clear the state too early.
      if (ev.is_start() && g == Group::Word && n.local == "sdtPr" && !sdt_pr_depth_) sdt_pr_depth_ = depth;
      if (ev.is_start() && g == Group::Word && n.local == "instrText") in_instr_text_ = true;
      return Ok{};
    }
    if (ev.is_end()) {
      // A body counted at depth 2 when it opened leaves depth 1 once closed, and adding one gives
      // back the 2 to compare with.
      const size_t closing = depth + 1;  // the reader no longer counts the closed element
      if (body_depth_ && *body_depth_ == closing) body_depth_.reset();
      if (sdt_pr_depth_ && *sdt_pr_depth_ == closing) sdt_pr_depth_.reset();
      const xml::ResolvedName n = reader_.resolve_element(ev.name);
      if (n.ns.is(kWordMainNamespace) && n.local == "instrText") in_instr_text_ = false;
      return Ok{};
    }
    // Character data matters only inside w:instrText of a field that has not reached its separate
    // character; the rest stays untouched.
    if (!body_depth_ || !in_instr_text_ || open_.empty() || !open_.back().collecting) return Ok{};
    OpenIdentityField& f = open_.back();
    switch (ev.kind) {
      case xml::EventKind::Text: {
        if (auto valid = validate_utf8(ev.content); !valid)
          return Err(failure("invalid field instruction text: ", error_text(valid.error())));
        auto text = xml::unescape(ev.content);
        if (!text) return Err(failure("invalid field instruction entity: ", text.error().to_string()));
        f.instruction += *text;
        break;
      }
      case xml::EventKind::Reference: {
        // The event carries the entity name without its ampersand and semicolon, which unescape
        // needs to recognise it.
        const std::string raw = str_reference(ev);
        auto text = xml::unescape(raw);
        if (!text) return Err(failure("invalid field instruction entity: ", text.error().to_string()));
        f.instruction += *text;
        break;
      }
      case xml::EventKind::CData:
        if (auto valid = validate_utf8(ev.content); !valid)
          return Err(failure("invalid field instruction text: ", error_text(valid.error())));
        // CDATA content is literal, so it is validated but not unescaped.
        f.instruction += ev.content;
        break;
      default:
        return Ok{};
    }
    // Each piece added to the instruction also records its range. Other event kinds return before
    // this point, so a comment inside the instruction is not deleted with the old text.
    f.ranges.emplace_back(ev.begin, ev.end);
    return Ok{};
  }

  static std::string str_reference(const xml::Event& ev) {
    std::string raw("&");
    raw += ev.content;
    raw += ";";
    return raw;
  }

  // Replaces the value of `attr` (read from `ev`) by `text` (plain).
  Result<void, xml::OxmlError> replace_value(const xml::Event& ev, const AttributeValue& attr, std::string_view text) {
    const std::string_view tag = xml_.substr(ev.begin, ev.end - ev.begin);
    const auto range = locate_attribute_value(tag, attr.qname);
    if (!range) return Err(failure("document identity attribute source was not found"));
    // The located offsets count from the start of the tag: a tag at byte 100 with its value at 12
    // to 15 is edited at 112 to 115.
    edits_.push_back(Edit{ev.begin + range->first, ev.begin + range->second, escaped_attribute(text)});
    return Ok{};
  }

  // A missing attribute or a value without a map entry leaves the source bytes alone. Keys must
  // match the decoded value exactly, so 01 does not find 1.
  Result<void, xml::OxmlError> remap(const xml::Event& ev, std::string_view local, bool word,
                                     const std::map<std::string, std::string>& map) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<AttributeValue> attr, read_story_element_attribute(reader_, ev, local, word));
    if (!attr) return Ok{};
    const auto found = map.find(attr->value);
    if (found == map.end()) return Ok{};
    return replace_value(ev, *attr, found->second);
  }

  Result<void, xml::OxmlError> identity(const xml::Event& ev, Group g, std::string_view local) {
    if (g == Group::Word) {
      if (local == "bookmarkStart") {
        TAVRO_TRY(remap(ev, "id", true, remap_.bookmark_ids));
        return remap(ev, "name", true, remap_.bookmark_names);
      }
      // The end marker goes through the same map as the start, which keeps the pair matched after
      // renumbering.
      if (local == "bookmarkEnd") return remap(ev, "id", true, remap_.bookmark_ids);
      if (local == "commentRangeStart" || local == "commentRangeEnd" || local == "commentReference")
        return remap(ev, "id", true, remap_.comment_ids);
      // A w:id element is taken for a content control's only while a w:sdtPr is open.
      if (local == "id" && sdt_pr_depth_) return remap(ev, "val", true, remap_.content_control_ids);
      // The anchor holds a bookmark name, so it has to follow the renaming of the bookmarks.
      if (local == "hyperlink") return remap(ev, "anchor", true, remap_.bookmark_names);
    }
    if (g == Group::WordDrawing && local == "docPr") return remap(ev, "id", false, remap_.drawing_ids);
    if (g == Group::Drawing && local == "cNvPr") return remap(ev, "id", false, remap_.drawing_object_ids);
    return Ok{};
  }

  Result<void, xml::OxmlError> field(const xml::Event& ev, std::string_view local) {
    // A simple field has its whole instruction in one attribute and needs no place on the stack.
    if (local == "fldSimple") {
      TAVRO_ASSIGN_OR_RETURN(std::optional<AttributeValue> instr, read_story_element_attribute(reader_, ev, "instr", true));
      if (!instr) return Ok{};
      const std::optional<std::string> renamed = remap_field_bookmark_reference(instr->value, remap_.bookmark_names);
      if (renamed) TAVRO_TRY(replace_value(ev, *instr, *renamed));
      return Ok{};
    }
    if (local != "fldChar") return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::optional<AttributeValue> type,
                           read_story_element_attribute(reader_, ev, "fldCharType", true));
    if (!type) return Ok{};
    if (type->value == "begin") {
      open_.emplace_back();
    } else if (type->value == "separate") {
      // A separate or end character with no open field is ignored.
      if (!open_.empty()) open_.back().collecting = false;
    } else if (type->value == "end" && !open_.empty()) {
      OpenIdentityField f = std::move(open_.back());
      open_.pop_back();
      const std::optional<std::string> renamed = remap_field_bookmark_reference(f.instruction, remap_.bookmark_names);
      if (renamed && !f.ranges.empty()) {
        // The whole new instruction goes into the first piece and the others are emptied. With
        // _Ref1 renamed to _Ref9, the pieces "REF _Re" and "f1" become "REF _Ref9" and nothing,
        // while the elements around them remain.
        edits_.push_back(Edit{f.ranges[0].first, f.ranges[0].second, escaped_text(*renamed)});
        for (size_t i = 1; i < f.ranges.size(); ++i) edits_.push_back(Edit{f.ranges[i].first, f.ranges[i].second, {}});
      }
    }
    return Ok{};
  }

  std::string_view xml_;
  const IdentityRemap& remap_;
  xml::NsReader reader_;
  std::optional<size_t> body_depth_;    // depth of the open w:body
  std::optional<size_t> sdt_pr_depth_;  // depth of the open w:sdtPr
  bool in_instr_text_ = false;
  // Innermost field last. A field still open when the input ends produces no edits.
  std::vector<OpenIdentityField> open_;
  std::vector<Edit> edits_;
};

}  // namespace

// Finds the value by the name as written and returns its offsets within the tag, quotes excluded.
// For a w:id tag with w:val="7" these are 13 and 14. A missing attribute or malformed syntax gives
// nullopt.
std::optional<std::pair<size_t, size_t>> locate_attribute_value(std::string_view tag, std::string_view qname) {
  size_t pos = tag.starts_with('<') ? 1 : 0;
  while (pos < tag.size() && !xml::is_xml_space(tag[pos]) && tag[pos] != '>' && tag[pos] != '/') ++pos;
  for (;;) {
    while (pos < tag.size() && xml::is_xml_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] == '>' || tag[pos] == '/') return std::nullopt;
    const size_t name_begin = pos;
    while (pos < tag.size() && !xml::is_xml_space(tag[pos]) && tag[pos] != '=') ++pos;
    const std::string_view name = tag.substr(name_begin, pos - name_begin);
    while (pos < tag.size() && xml::is_xml_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') return std::nullopt;
    ++pos;
    while (pos < tag.size() && xml::is_xml_space(tag[pos])) ++pos;
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) return std::nullopt;
    const char quote = tag[pos++];
    const size_t value_begin = pos;
    // Only the quote character that opened the value closes it, so the other kind may occur
    // inside.
    const size_t close = tag.find(quote, pos);
    // An unterminated value runs to the end of the text.
    if (name == qname) return std::make_pair(value_begin, std::min(close, tag.size()));
    if (close == std::string_view::npos) return std::nullopt;
    // Jumping past the whole value keeps text inside it that looks like an attribute from being
    // matched.
    pos = close + 1;
  }
}

// Returns the rewritten instruction, or nullopt when nothing needs to change. The parsed form
// decides whether the field refers to a renamed bookmark; the word list then supplies the byte
// position that the parsed form is not asked for.
std::optional<std::string> remap_field_bookmark_reference(std::string_view instruction,
                                                          const std::map<std::string, std::string>& bookmark_names) {
  const FieldInstruction parsed = parse_field_instruction(instruction);
  if (parsed.name != "PAGEREF" && parsed.name != "REF") return std::nullopt;
  if (parsed.arguments.empty()) return std::nullopt;
  const auto* name = std::get_if<std::string>(&parsed.arguments.front());
  // Only an argument held as plain text can be looked up as a bookmark name.
  if (name == nullptr) return std::nullopt;
  const auto found = bookmark_names.find(*name);
  if (found == bookmark_names.end()) return std::nullopt;
  // The token that the parser took as the first argument, by its place in the text.
  const std::vector<InstructionWord> words = lex_field_instruction(instruction);
  const std::optional<size_t> at = first_argument_word(words, parsed.name);
  if (!at) return std::nullopt;
  const InstructionWord& w = words[*at];
  std::string token;
  append_field_instruction_token(token, found->second);
  token.erase(0, 1);  // the space it begins with
  // A name that was quoted stays quoted even when the new one would not need it.
  if (w.quoted && !token.starts_with('"')) token = str_cat({"\"", token, "\""});
  // Everything outside the token is copied, so spacing and switches survive: in " REF _Ref1 \h "
  // the token spans 5 to 10, and the result is " REF _Ref9 \h ".
  std::string out(instruction.substr(0, w.begin));
  out += token;
  out += instruction.substr(w.end);
  return out;
}

// The input is not modified. On failure only the error comes back, never partly rewritten text.
Result<std::string, xml::OxmlError> scan_story_identity_attributes(std::string_view xml, const IdentityRemap& remap) {
  return Scan(xml, remap).run();
}

}  // namespace tavro::oxml
