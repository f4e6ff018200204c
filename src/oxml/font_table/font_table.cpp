// Tested by tests/cpp/oxml/font_table/font_table_test.cpp.
//
// The reader carries, per tag, the Word prefixes and the prefixes bound to the
// relationships, markup-compatibility and private namespaces. Content that is not
// typed is written out as read (text, comments and references included) with its
// position, so that the writer puts back exactly what stood there.
#include "oxml/font_table/font_table.h"

#include <array>
#include <functional>

#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/section/page_setup.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/event.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Reads a font table part into a model that can be written back. read_font_table_part checks the
// root, then walks its children, handing each named font to read_font, which offers suitable
// children to read_font_child. What the model does not take is stored as raw XML with a position:
// the count of fonts before it, or a schema index inside a font. Prefix scopes travel down with
// the tags, since names are matched by namespace and not by a fixed prefix. An attribute is either
// modelled or put in the extras, so the reading and the collecting must agree on which one was
// taken.
struct Prefixes {
  WordPrefixScope word;
  std::vector<std::string> rel, mc, priv;
};

// An empty result means no colon. Callers test for the colon or for an empty prefix themselves,
// because a prefix list may also hold an empty entry.
std::string_view prefix_of(std::string_view qname) {
  const size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

bool contains(const std::vector<std::string>& list, std::string_view s) {
  for (const std::string& e : list)
    if (e == s) return true;
  return false;
}

// The prefixes of `inherited` with the declarations of `tag` applied for `uri`.
Result<std::vector<std::string>, xml::OxmlError> collect_prefixes_bound_to(std::string_view tag,
                                                                          std::vector<std::string> inherited,
                                                                          std::string_view uri) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, collect_tag_namespace_declarations(tag));
  for (const NamespaceBinding& d : decls) {
    // A default namespace does not apply to attributes, and these lists serve to look up
    // attributes, so it is passed over.
    if (d.prefix.empty()) continue;
    // The prefix is removed before it may be added again, so a rebinding to another namespace
    // takes it out and a repeated declaration does not list it twice. From an inherited r, a tag
    // that binds r elsewhere and x to the wanted namespace leaves x.
    std::erase(inherited, d.prefix);
    if (d.namespace_uri == uri) inherited.push_back(d.prefix);
  }
  return inherited;
}

// Returns a new set and leaves the parent's untouched, so a declaration on one element does not
// leak to its siblings.
Result<Prefixes, xml::OxmlError> extend(std::string_view tag, const Prefixes& parent) {
  Prefixes p;
  TAVRO_ASSIGN_OR_RETURN(p.word, collect_word_namespace_prefixes(tag, parent.word));
  TAVRO_ASSIGN_OR_RETURN(p.rel, collect_prefixes_bound_to(tag, parent.rel, kRelationshipsNamespace));
  TAVRO_ASSIGN_OR_RETURN(p.mc, collect_prefixes_bound_to(tag, parent.mc, kMarkupCompatibilityNamespace));
  TAVRO_ASSIGN_OR_RETURN(p.priv, collect_prefixes_bound_to(tag, parent.priv, kFontEmbeddingNamespace));
  return p;
}

struct FixedPrefix {
  std::string_view declaration;
  std::string_view uri;
};
constexpr std::array<FixedPrefix, 4> kFixed = {{
    {"xmlns:w", kWordMainNamespace},
    {"xmlns:r", kRelationshipsNamespace},
    {"xmlns:mc", kMarkupCompatibilityNamespace},
    {"xmlns:tavro", kFontEmbeddingNamespace},
}};

// The writer declares w, r, mc and tavro on the root; a tag binding one elsewhere
// could not be written back under its prefix.
Result<void, xml::OxmlError> check_font_table_namespace_declarations(std::string_view tag) {
  return detail::for_each_decoded_attribute(tag, [](const xml::Attribute& a, std::string value)
                                                     -> Result<void, xml::OxmlError> {
    // Compares decoded values, so a namespace written with character references still matches.
    // Declarations of other prefixes are not checked and pass.
    for (const FixedPrefix& f : kFixed)
      if (a.name == f.declaration && value != f.uri)
        return Err(detail::invalid_value(std::string(a.name) + " conflicts with the fixed font-table writer namespace"));
    return Ok{};
  });
}

// Both name and value must match. Other namespace declarations are ordinary extra attributes and
// are kept, since retained content may use their prefixes.
bool is_fixed_declaration(std::string_view name, std::string_view value) {
  for (const FixedPrefix& f : kFixed)
    if (name == f.declaration && value == f.uri) return true;
  return false;
}

// The attributes of `tag` in order but the fixed declarations and those `modelled`
// says the model holds.
Result<std::vector<FontAttribute>, xml::OxmlError> collect_extra_font_attributes(
    std::string_view tag, const std::function<bool(std::string_view name)>& modelled) {
  std::vector<FontAttribute> out;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& a, std::string value)
                                                        -> Result<void, xml::OxmlError> {
    // The predicate is called in attribute order, once for each attribute that is no fixed
    // declaration. Callers rely on this: their predicates count the first match as modelled and
    // let a repeat through to the extras.
    if (!is_fixed_declaration(a.name, value) && !modelled(a.name)) out.emplace_back(std::string(a.name), std::move(value));
    return Ok{};
  }));
  return out;
}

// The first attribute `local` under one of `prefixes`, decoded.
Result<std::optional<std::string>, xml::OxmlError> read_namespaced_attribute(std::string_view tag,
                                                                            std::string_view local,
                                                                            const std::vector<std::string>& prefixes) {
  std::optional<std::string> found;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& a, std::string value)
                                                        -> Result<void, xml::OxmlError> {
    // The colon test keeps an unprefixed attribute from matching an empty prefix in the list.
    if (!found && xml::local_name(a.name) == local && a.name.find(':') != std::string_view::npos &&
        contains(prefixes, prefix_of(a.name)))
      found = std::move(value);
    return Ok{};
  }));
  return found;
}

Result<std::optional<std::string>, xml::OxmlError> read_word(std::string_view tag, std::string_view local,
                                                            const Prefixes& p) {
  std::vector<std::string> word;
  // The Word scope can hold an empty prefix for a default namespace. It is left out because an
  // unprefixed attribute is in no namespace, even where the default one is Word's.
  for (const std::string& e : p.word)
    if (!e.empty()) word.push_back(e);
  return read_namespaced_attribute(tag, local, word);
}

// The content of a captured child when it is only blank text, comments and processing
// instructions; none otherwise.
Result<std::optional<std::string>, xml::OxmlError> simple_content(std::string_view raw) {
  // Everything up to and including the root's start tag is passed over. A child element or
  // non-blank text gives none, which tells the caller to retain the element whole, whereas an
  // element with nothing inside gives an empty string.
  xml::Reader r(raw);
  std::string content;
  bool root_seen = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return std::optional<std::string>(std::move(content));
    if (!root_seen) {
      root_seen = ev.is_start();
      continue;
    }
    if (ev.is_end()) continue;
    if (!xml::is_blank_text(ev) && ev.kind != xml::EventKind::Comment && ev.kind != xml::EventKind::Pi)
      return std::optional<std::string>();
    content += xml::event_bytes(ev);
  }
}

// The order is the schema order and the positions are used as numbers: 0, 3 and 5 are read as
// values, 7 to 10 as embedded fonts, and 1, 2, 4 and 6 stay retained. Moving an entry changes how
// it is read and where retained content is placed.
constexpr std::array<std::string_view, 11> kFontChildren = {"altName", "panose1", "charset", "family",
                                                            "notTrueType", "pitch", "sig", "embedRegular",
                                                            "embedBold", "embedItalic", "embedBoldItalic"};

// Offers a child with a schema index to the model; false when it stays retained.
Result<bool, xml::OxmlError> read_font_child(CT_Font& font, size_t index, std::string_view tag, const Prefixes& p,
                                             std::optional<std::string> content) {
  auto is_word = [&](std::string_view name, std::string_view local) {
    return xml::local_name(name) == local && prefix_of(name).size() > 0 && detail::is_word_prefix(prefix_of(name), p.word);
  };
  if (index == 0 || index == 3 || index == 5) {
    TAVRO_TRY(check_font_table_namespace_declarations(tag));
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word(tag, "val", p));
    // Nothing has been stored in the font at this point, so returning false lets the caller retain
    // the child without leaving half of it in the model.
    if (!val) return false;
    TAVRO_ASSIGN_OR_RETURN(std::vector<FontAttribute> attrs,
                           collect_extra_font_attributes(tag, [&](std::string_view n) { return is_word(n, "val"); }));
    // The captured values are moved out, which is sound because the index matches just one of the
    // three calls below.
    auto set = [&](std::optional<std::string>& v, std::vector<FontAttribute>& a, std::optional<std::string>& c) {
      v = std::move(val);
      a = std::move(attrs);
      c = std::move(content);
    };
    if (index == 0) set(font.alt_name, font.alt_name_attributes, font.alt_name_content);
    if (index == 3) set(font.family, font.family_attributes, font.family_content);
    if (index == 5) set(font.pitch, font.pitch_attributes, font.pitch_content);
    return true;
  }
  if (index < 7) return false;
  TAVRO_TRY(check_font_table_namespace_declarations(tag));
  CT_FontRel rel;
  // Maps index 7 to kind 0 and index 10 to kind 3, so the enumerators must follow the order of the
  // last four names in kFontChildren.
  rel.kind = static_cast<EmbeddedFontKind>(index - 7);
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> id, read_namespaced_attribute(tag, "id", p.rel));
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> key, read_word(tag, "fontKey", p));
  if (!id || !key) return false;  // kept whole: the face cannot be used without them
  rel.relationship_id = std::move(*id);
  rel.font_key = std::move(*key);
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> subsetted, read_word(tag, "subsetted", p));
  // A token that is no boolean leaves the flag empty. The flags must be parsed before the extras
  // are collected, because the predicate below looks at them to decide whether the written
  // attribute is kept.
  if (subsetted) rel.subsetted = parse_on_off_token(*subsetted);
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> authorized, read_namespaced_attribute(tag, "authorized", p.priv));
  if (authorized) rel.authorized = parse_on_off_token(*authorized);
  TAVRO_ASSIGN_OR_RETURN(rel.license, read_namespaced_attribute(tag, "license", p.priv));
  bool id_seen = false, key_seen = false, sub_seen = false, auth_seen = false, lic_seen = false;
  TAVRO_ASSIGN_OR_RETURN(rel.extra_attributes, collect_extra_font_attributes(tag, [&](std::string_view n) {
    const bool priv = n.find(':') != std::string_view::npos && contains(p.priv, prefix_of(n));
    const bool relp = n.find(':') != std::string_view::npos && contains(p.rel, prefix_of(n));
    // Only the first of each is modelled; a flag that is not a boolean stays as written.
    auto first = [](bool& seen) { return !std::exchange(seen, true); };
    if (relp && xml::local_name(n) == "id") return first(id_seen);
    if (is_word(n, "fontKey")) return first(key_seen);
    if (is_word(n, "subsetted")) return rel.subsetted.has_value() && first(sub_seen);
    if (priv && xml::local_name(n) == "authorized") return rel.authorized.has_value() && first(auth_seen);
    if (priv && xml::local_name(n) == "license") return first(lic_seen);
    return false;
  }));
  // Stays empty for a self-closing tag but holds a string, possibly an empty one, for a start and
  // end tag pair, so the two forms remain distinguishable.
  rel.content = std::move(content);
  font.embedded_fonts.push_back(std::move(rel));
  return true;
}

// Leaves out the first Word name attribute, the same one that read_word returned as the font's
// name; a second one under another Word prefix stays among the extras.
Result<std::vector<FontAttribute>, xml::OxmlError> font_attributes(std::string_view tag, const Prefixes& p) {
  bool seen = false;
  return collect_extra_font_attributes(tag, [&](std::string_view n) {
    return xml::local_name(n) == "name" && n.find(':') != std::string_view::npos &&
           detail::is_word_prefix(prefix_of(n), p.word) && !std::exchange(seen, true);
  });
}

Result<CT_Font, xml::OxmlError> read_font(xml::Reader& reader, const xml::Event& tag, const Prefixes& p,
                                          std::string name) {
  CT_Font font;
  font.name = std::move(name);
  TAVRO_ASSIGN_OR_RETURN(font.extra_attributes, font_attributes(tag.content, p));
  if (tag.is_empty()) return font;
  // The lowest schema index the next child may have. After altName (0) and family (3) it is 4, so
  // a charset (2) that follows is out of order and is retained at position 4, behind the family.
  size_t expected = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("w:font end"));
    if (ev.is_end()) {
      // Expects the reader just past the start tag of a direct child of the root, at depth 2.
      // Children are captured whole, so the depth falls below 2 at the font's own end tag.
      if (reader.depth() < 2) return font;  // the font's own end tag
      continue;
    }
    if (!ev.is_tag()) {
      font.retained_children.push_back({expected, xml::event_bytes(ev)});
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(Prefixes child, extend(ev.content, p));
    // A child with an unknown name gets the index after all others. It is not indexed, so it is
    // retained at the current position without moving expected.
    const size_t index = font_child_index(ev.name, child.word).value_or(kFontAfterAllIndex);
    // A child out of schema order or repeated is kept whole where it stood.
    const bool indexed = index < kFontAfterAllIndex && index >= expected;
    const size_t position = indexed ? index : expected;
    if (indexed) expected = index + 1;
    std::string raw;
    std::optional<std::string> content;
    bool simple = true;
    if (ev.is_start()) {
      TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader, ev));
      TAVRO_ASSIGN_OR_RETURN(content, simple_content(raw));
      simple = content.has_value();
    } else {
      raw = xml::serialize_empty_element(ev.content);
    }
    bool modelled = false;
    // A child in order with unexpected content inside skips the model, as its fields have no place
    // for nested elements. It still advances expected, so a repeat of it counts as out of order.
    if (indexed && simple) {
      TAVRO_ASSIGN_OR_RETURN(modelled, read_font_child(font, index, ev.content, child, std::move(content)));
    }
    if (!modelled) font.retained_children.push_back({position, std::move(raw)});
  }
}

}  // namespace

// Matches by namespace through the prefixes in scope, so the part may bind Word to any prefix.
std::optional<size_t> font_child_index(std::string_view qname, const WordPrefixScope& word_prefixes) {
  for (size_t i = 0; i < kFontChildren.size(); ++i)
    if (is_word_qname(qname, kFontChildren[i], word_prefixes)) return i;
  return std::nullopt;
}

Result<CT_FontsList, xml::OxmlError> read_font_table_part(std::string_view bytes) {
  CT_FontsList out;
  xml::Reader reader(bytes);
  Prefixes root;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("w:fonts"));
    // Skips whatever stands before the root, such as the XML declaration and comments.
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(root, extend(ev.content, Prefixes{}));
    if (!is_word_qname(ev.name, "fonts", root.word))
      return Err(xml::OxmlError::unexpected_element(std::string(ev.name)));
    TAVRO_TRY(check_font_table_namespace_declarations(ev.content));
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> ignorable, read_namespaced_attribute(ev.content, "Ignorable", root.mc));
    if (ignorable) {
      std::string_view rest = *ignorable;
      // Splits on XML white space. A value of two prefixes with extra blanks around them gives
      // exactly two entries, and a blank value gives none. The std::min turns a missing separator
      // into the end of the string.
      while (!rest.empty()) {
        const size_t b = rest.find_first_not_of(" \t\n\r");
        if (b == std::string_view::npos) break;
        rest.remove_prefix(b);
        const size_t e = std::min(rest.find_first_of(" \t\n\r"), rest.size());
        out.ignorable_prefixes.emplace_back(rest.substr(0, e));
        rest.remove_prefix(e);
      }
    }
    // Just the first Ignorable is modelled, matching the one read above; a second under another
    // prefix of the same namespace stays an extra attribute.
    bool ignorable_seen = false;
    TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_extra_font_attributes(ev.content, [&](std::string_view n) {
      return xml::local_name(n) == "Ignorable" && n.find(':') != std::string_view::npos &&
             contains(root.mc, prefix_of(n)) && !std::exchange(ignorable_seen, true);
    }));
    if (ev.is_empty()) return out;
    break;
  }
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("w:fonts end"));
    if (ev.is_end()) {
      // Fonts and other children are consumed through their end tags, so depth 0 means the root
      // has closed. Reading stops there, and what follows the root is not kept.
      if (reader.depth() == 0) return out;
      continue;
    }
    if (!ev.is_tag()) {
      // The position is the number of fonts read so far: a comment between the second and third
      // font gets 2.
      out.retained_children.push_back({out.fonts.size(), xml::event_bytes(ev)});
      continue;
    }
    // Extends the root's scope, not that of the previous child, so sibling declarations stay
    // separate.
    TAVRO_ASSIGN_OR_RETURN(Prefixes child, extend(ev.content, root));
    if (is_word_qname(ev.name, "font", child.word)) {
      TAVRO_TRY(check_font_table_namespace_declarations(ev.content));
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> name, read_word(ev.content, "name", child));
      if (name) {
        // read_font consumes the input up to and including the font's end tag, which leaves this
        // loop at the next child of the root.
        TAVRO_ASSIGN_OR_RETURN(CT_Font font, read_font(reader, ev, child, std::move(*name)));
        out.fonts.push_back(std::move(font));
        continue;
      }
      // A font without a name is no entry of the table; it is kept as it stands.
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader, ev));
    out.retained_children.push_back({out.fonts.size(), std::move(raw)});
  }
}

}  // namespace tavro::oxml
