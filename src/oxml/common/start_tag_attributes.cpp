// Tested by tests/cpp/oxml/common/start_tag_attributes_test.cpp.
#include "oxml/common/start_tag_attributes.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_reading.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {

namespace {

// Tags carry a handful of prefixes: membership is a scan while there are few, and a hash
// set past that, so that a tag with thousands of declarations stays linear. Only
// declarations insert, so an ordinary tag's set never allocates. The views must outlive
// the set.
class PrefixSet {
 public:
  bool contains(std::string_view prefix) const {
    if (!hashed_.empty()) return hashed_.contains(prefix);
    for (std::string_view p : few_) {
      if (p == prefix) return true;
    }
    return false;
  }
  void insert(std::string_view prefix) {
    if (contains(prefix)) return;
    if (hashed_.empty() && few_.size() < kFew) {
      few_.push_back(prefix);
      return;
    }
    if (hashed_.empty()) hashed_.insert(few_.begin(), few_.end());
    hashed_.insert(prefix);
  }

 private:
  static constexpr size_t kFew = 16;
  std::vector<std::string_view> few_;
  std::unordered_set<std::string_view> hashed_;
};

// The namespace the last inherited declaration of `prefix` binds, if any. A scan from
// the back while the product of the two sizes is small (the common case: a few prefixed
// attributes under a root's few dozen declarations); a map otherwise.
class InheritedBindings {
 public:
  InheritedBindings(const std::vector<NamespaceBinding>& inherited, size_t lookups) : inherited_(inherited) {
    if (inherited.size() * lookups <= kScanBudget) return;
    for (const NamespaceBinding& b : inherited) in_force_[b.prefix] = &b;
  }
  const NamespaceBinding* find(std::string_view prefix) const {
    if (!in_force_.empty()) {
      const auto found = in_force_.find(prefix);
      return found == in_force_.end() ? nullptr : found->second;
    }
    for (auto b = inherited_.rbegin(); b != inherited_.rend(); ++b) {
      if (b->prefix == prefix) return &*b;
    }
    return nullptr;
  }

 private:
  static constexpr size_t kScanBudget = 1024;
  const std::vector<NamespaceBinding>& inherited_;
  std::unordered_map<std::string_view, const NamespaceBinding*> in_force_;
};

// Whether a raw value decodes to its own bytes: printable ASCII with no reference and no
// tab or line break to normalise. Such a value is valid UTF-8 and holds no forbidden
// character, so it is kept as it stands; most values (rsids, paragraph ids) are so.
bool reads_as_itself(std::string_view raw) {
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E || b == '&') return false;
  }
  return true;
}

bool is_ascii(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  return true;
}

// The kept attributes as a std::vector, reserved for one attribute per '=' of the tag (a
// value holding '=' only over-reserves) and held at the size read.
class VectorOut {
 public:
  explicit VectorOut(std::string_view tag) { kept_.reserve(static_cast<size_t>(std::count(tag.begin(), tag.end(), '='))); }
  void add(std::string_view name, std::string_view value, bool is_word) {
    kept_.push_back(ExtraAttribute{name, value, is_word});
  }
  size_t size() const { return kept_.size(); }
  const std::vector<ExtraAttribute>& kept() const { return kept_; }
  std::vector<ExtraAttribute> finish() {
    kept_.shrink_to_fit();
    return std::move(kept_);
  }

 private:
  std::vector<ExtraAttribute> kept_;
};

// The kept attributes packed: decoded values are never longer than their source, so
// the tag's size bounds the block but for added declarations. A tag that fits the
// builder's inline buffer needs no hint of its entry count.
class PackedOut {
 public:
  explicit PackedOut(std::string_view tag)
      : builder_(tag.size(), tag.size() < StartTagAttributes::Builder::kInlineBytes
                                 ? 0
                                 : static_cast<size_t>(std::count(tag.begin(), tag.end(), '='))) {}
  void add(std::string_view name, std::string_view value, bool is_word) { builder_.add(name, value, is_word); }
  size_t size() const { return builder_.size(); }
  const StartTagAttributes::Builder& kept() const { return builder_; }
  StartTagAttributes finish() { return builder_.finish(); }

 private:
  StartTagAttributes::Builder builder_;
};

// The offset of the first ':' of a name, or npos. Names are a few bytes long: a plain
// loop beats a call to memchr.
size_t colon_in(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i)
    if (name[i] == ':') return i;
  return std::string_view::npos;
}

// Whether a prefix is Word's in a scope. Attributes of one prefix come together
// (w14:paraId, w14:textId, w:rsidR, ...): the scope is searched once per run of them.
class WordPrefixLookup {
 public:
  explicit WordPrefixLookup(const WordPrefixScope& scope) : scope_(scope) {}
  // Prefixes are a byte or a few: compared byte by byte in place, and looked up in the
  // scope's few Word entries in place too, rather than through calls, which took more
  // than the rest of a plain tag's list.
  bool operator()(std::string_view prefix) {
    if (!looked_up_ || !same_bytes(prefix, last_)) {
      last_ = prefix;
      last_is_word_ = scope_.has_word_entry(prefix);
      looked_up_ = true;
    }
    return last_is_word_;
  }

 private:
  static bool same_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  const WordPrefixScope& scope_;
  std::string_view last_;  // the prefix last looked up
  bool looked_up_ = false;
  bool last_is_word_ = false;
};

// Adds the attributes of `tag` as the memo's plain reading of it (`hit`) gives them. The
// scope's reading has tokenised and checked the bytes already; a tag the quick scan read
// declares nothing and has ASCII names, so only its values and Word prefixes are left to
// look at.
template <class Out>
Result<void, xml::OxmlError> add_plain_attributes(std::string_view tag, const detail::TagAttributeMemo::Hit& hit,
                                                  WordPrefixLookup& is_word_prefix, Out& out) {
  for (size_t i = 0; i < hit.size(); ++i) {
    const detail::TagAttributeMemo::Span& s = hit.span(i);
    const std::string_view name(tag.data() + s.name_at, s.name_size);
    const bool word = s.colon != detail::TagAttributeMemo::kNoColon && is_word_prefix(name.substr(0, s.colon));
    const std::string_view value(tag.data() + s.value_at, s.value_size);
    if (s.value_as_is) {
      out.add(name, value, word);
    } else {
      TAVRO_ASSIGN_OR_RETURN(std::string decoded, decode_attribute_value(value));
      out.add(name, decoded, word);
    }
  }
  return Ok{};
}

// The one walk behind both list types. `hit` is the memo's reading of these bytes when
// it holds one, else null.
template <class Out>
Result<void, xml::OxmlError> collect_into(std::string_view tag, const WordPrefixScope& scope,
                                          const std::vector<NamespaceBinding>& inherited,
                                          const detail::TagAttributeMemo::Hit* hit, Out& out) {
  PrefixSet own;  // prefixes the tag declares itself (views into `tag`)
  // Whether a prefix, or a prefixed name (not a declaration), is Word's.
  WordPrefixLookup is_word_prefix(scope);
  const auto is_word_name = [&](std::string_view name) {
    const size_t colon = colon_in(name);
    return colon != std::string_view::npos && is_word_prefix(name.substr(0, colon));
  };
  const auto add_value = [&](const xml::Attribute& attr, bool word) -> detail::AttributeStep {
    if (reads_as_itself(attr.value)) {
      out.add(attr.name, attr.value, word);
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    out.add(attr.name, value, word);
    return Ok{};
  };
  const auto take = [&](const xml::Attribute& attr) -> detail::AttributeStep {
    std::string_view declared;
    const bool declaration = xml::is_namespace_declaration(attr.name, &declared);
    if (declaration) {
      own.insert(declared);
      if (declared == "w" || declared == "r") return Ok{};
    }
    if (!is_ascii(attr.name)) {
      if (auto valid = validate_utf8(attr.name); !valid) return Err(detail::from_utf8_error(valid.error()));
    }
    if (!declaration) return add_value(attr, is_word_name(attr.name));
    if (reads_as_itself(attr.value)) {
      out.add(attr.name, attr.value, false);
      return Ok{};
    }
    // A namespace name is taken as the scope took it, UTF-8 or not, so that the written
    // declaration reads again wherever the source one did.
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(attr.value));
    out.add(attr.name, value, false);
    return Ok{};
  };
  if (hit != nullptr && hit->plain()) {
    TAVRO_TRY(add_plain_attributes(tag, *hit, is_word_prefix, out));
  } else {
    TAVRO_TRY(detail::for_each_attribute(tag, take));
  }
  if (inherited.empty()) return Ok{};
  const InheritedBindings in_force(inherited, out.size());
  PrefixSet added;                             // views into `inherited`
  std::vector<const NamespaceBinding*> declare;  // in order; allocated only when one is due
  for (const auto& a : out.kept()) {
    if (a.is_word || xml::is_namespace_declaration(a.name)) continue;
    const std::string_view prefix = xml::name_prefix(a.name);
    if (prefix.empty() || prefix == "xml" || own.contains(prefix) || added.contains(prefix)) continue;
    const NamespaceBinding* binding = in_force.find(prefix);
    if (binding == nullptr) continue;
    added.insert(binding->prefix);
    declare.push_back(binding);
  }
  for (const NamespaceBinding* b : declare) out.add("xmlns:" + b->prefix, b->namespace_uri, false);
  return Ok{};
}

// The kept attributes of a tag whose quick-scan reading the memo holds (`hit`), with no
// inherited declaration to look at: what the walk gives then, with none of its
// bookkeeping. The paragraph, run, table, row and cell tags of a body nearly all come
// here; through the walk, opening a large document took about a twentieth longer. The
// hint only sizes the buffer, as PackedOut's does.
//
// A tag whose every value reads as itself lists each attribute, name and value as they
// stand: the list of a tag of the same shape (same names at the same places, values of
// the same lengths) in the same scope differs from it only in the values. The first of
// a shape leaves its list with the memo's reading, and the rest restamp it; a
// paragraph's five attributes then cost one copy of a block and five of a value.
Result<StartTagAttributes, xml::OxmlError> plain_attribute_list(std::string_view tag, const WordPrefixScope& scope,
                                                                const detail::TagAttributeMemo::Hit& hit) {
  const bool as_is = hit.values_as_is();
  const detail::TagAttributeMemo::Hit::KeptList& kept = hit.kept_list();
  if (as_is && !kept.layout.empty() && kept.scope.shares_entries_with(scope)) {
    return StartTagAttributes::restamped(kept.layout, kept.value_at, [&](size_t i) {
      const detail::TagAttributeMemo::Span& s = hit.span(i);
      return std::string_view(tag.data() + s.value_at, s.value_size);
    });
  }
  StartTagAttributes::Builder out(tag.size(), tag.size() < StartTagAttributes::Builder::kInlineBytes ? 0 : hit.size());
  WordPrefixLookup is_word_prefix(scope);
  TAVRO_TRY(add_plain_attributes(tag, hit, is_word_prefix, out));
  StartTagAttributes list = out.finish();
  if (as_is && !list.empty()) {
    detail::TagAttributeMemo::Hit::KeptList& keep = hit.kept_list_to_set();
    const std::span<const unsigned char> layout = list.layout();
    keep.layout.assign(layout.begin(), layout.end());
    keep.value_at.clear();
    list.value_offsets(keep.value_at);
    if (!keep.scope.shares_entries_with(scope)) keep.scope = scope;
  }
  return list;
}

// The packed list of `tag` given the memo's reading of it (or null).
Result<StartTagAttributes, xml::OxmlError> attribute_list(std::string_view tag, const WordPrefixScope& scope,
                                                          const std::vector<NamespaceBinding>& inherited,
                                                          const detail::TagAttributeMemo::Hit* hit) {
  if (hit != nullptr && hit->plain() && inherited.empty()) return plain_attribute_list(tag, scope, *hit);
  PackedOut out(tag);
  TAVRO_TRY(collect_into(tag, scope, inherited, hit, out));
  return out.finish();
}

}  // namespace

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_start_tag_attributes(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited) {
  VectorOut out(tag);
  TAVRO_TRY(collect_into(tag, scope, inherited, detail::TagAttributeMemo::for_thread().find(tag), out));
  return out.finish();
}

Result<StartTagAttributes, xml::OxmlError> collect_start_tag_attribute_list(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited) {
  // Cells, tables and property containers are mostly written as their name alone: their
  // list is empty, and nothing inherited is declared for it, with no walk.
  if (detail::names_no_attribute(tag)) return StartTagAttributes{};
  return attribute_list(tag, scope, inherited, detail::TagAttributeMemo::for_thread().find(tag));
}

// Declared in start_tag_reading.h: the same reading, with the memo's reading taken from
// the note rather than looked up (and compared byte for byte) again.
Result<StartTagAttributes, xml::OxmlError> collect_start_tag_attribute_list(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited,
    const detail::StartTagReading& reading) {
  const detail::TagAttributeMemo::Hit* hit = reading.plain_hit(tag);
  if (hit == nullptr) return collect_start_tag_attribute_list(tag, scope, inherited);
  return attribute_list(tag, scope, inherited, hit);
}

namespace {

// The writer of both list types: `attributes` is a forward range of `count` items with a
// name, a value and is_word.
template <class List>
void write_attributes_in_general(xml::Writer& writer, const List& attributes, size_t count, std::string_view skip) {
  // Two Word prefixes of one source tag can give the same written name; the tag would
  // not be well-formed with both, so the first one stands. A tag holds a handful of
  // attributes: each name is compared with the earlier ones while there are few, and
  // looked up in a set of the names written past that, so a long list stays linear.
  const auto left_out = [&](const auto& a) {
    return a.name == "xmlns:w" || a.name == "xmlns:r" || (!skip.empty() && a.name == skip);
  };
  const auto written_as = [](const auto& a, std::string_view name) {
    if (!a.is_word) return a.name == name;
    return name.starts_with("w:") && xml::local_name(a.name) == name.substr(2);
  };
  constexpr size_t kFew = 16;
  std::string word_name;  // the written name of a Word attribute
  std::vector<std::string> word_names;  // past kFew: the Word names written, views kept
  PrefixSet written;                     // past kFew: every name written
  if (count > kFew) word_names.reserve(count);
  for (auto at = attributes.begin(); at != attributes.end(); ++at) {
    const auto& a = *at;
    if (left_out(a)) continue;
    std::string_view name = a.name;
    if (a.is_word) {
      word_name.assign("w:");
      word_name.append(xml::local_name(a.name));
      name = word_name;
    }
    if (count <= kFew) {
      bool repeated = false;
      for (auto before = attributes.begin(); before != at && !repeated; ++before) {
        const auto& b = *before;
        repeated = !left_out(b) && written_as(b, name);
      }
      if (repeated) continue;
    } else {
      if (a.is_word) name = word_names.emplace_back(word_name);
      if (written.contains(name)) continue;
      written.insert(name);
    }
    writer.attribute(name, a.value);
  }
}

// The usual list: a few attributes whose Word ones are written under "w:" already
// (w:rsidR, ...), so that every written name is the name as kept. The same rules as
// the general writer, over the views taken once; false, having written nothing, when
// the list is not such a one.
template <class List>
bool write_usual_attributes(xml::Writer& writer, const List& attributes, size_t count, std::string_view skip) {
  constexpr size_t kFew = 16;
  if (count > kFew) return false;
  struct Item {
    std::string_view name;
    std::string_view value;
    bool left_out;
  };
  Item items[kFew];
  size_t n = 0;
  for (const auto& a : attributes) {
    const std::string_view name = a.name;
    // A Word name is written as "w:" and its local name (after the first colon).
    if (a.is_word && !name.starts_with("w:")) return false;
    const bool left_out = name == "xmlns:w" || name == "xmlns:r" || (!skip.empty() && name == skip);
    items[n++] = Item{name, a.value, left_out};
  }
  for (size_t i = 0; i < n; ++i) {
    if (items[i].left_out) continue;
    bool repeated = false;
    for (size_t j = 0; j < i && !repeated; ++j) repeated = !items[j].left_out && items[j].name == items[i].name;
    if (!repeated) writer.attribute(items[i].name, items[i].value);
  }
  return true;
}

template <class List>
void write_attributes(xml::Writer& writer, const List& attributes, size_t count, std::string_view skip) {
  if (count == 0) return;
  if (write_usual_attributes(writer, attributes, count, skip)) return;
  write_attributes_in_general(writer, attributes, count, skip);
}

}  // namespace

void write_start_tag_attributes(xml::Writer& writer, std::span<const ExtraAttribute> attributes,
                                std::string_view skip) {
  write_attributes(writer, attributes, attributes.size(), skip);
}

void write_start_tag_attributes(xml::Writer& writer, const StartTagAttributes& attributes, std::string_view skip) {
  write_attributes(writer, attributes, attributes.size(), skip);
}

}  // namespace tavro::oxml
