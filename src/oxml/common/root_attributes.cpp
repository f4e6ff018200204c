// Tested by tests/cpp/oxml/common/root_attributes_test.cpp.
#include "oxml/common/root_attributes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/utf8.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {

namespace {

// The lists of the last roots read on this thread, by the tag's bytes (and, for the
// declarations, the prefixes left out): a producer begins each kind of part with the
// same root in every document, thirty-odd declarations that each read walked, checked
// and unescaped again. Both lists are functions of those alone; only lists read without
// fault are kept. Per thread, at most kEntries tags of up to kMaxBytes with their lists.
class RootListMemo {
 public:
  static constexpr size_t kEntries = 8;
  static constexpr size_t kMaxBytes = size_t{16} << 10;

  // `declarations`: the lists of collect_root_declarations, else of collect_root_attributes.
  static RootListMemo& for_thread(bool declarations) {
    // One memo for each of the two readers and each thread, so lookups need no lock. They are kept
    // apart because the same tag with an empty `written` would otherwise match in both and return
    // the wrong kind of list.
    static thread_local RootListMemo memos[2];
    return memos[declarations ? 1 : 0];
  }

  // The pointer leads into an entry that a later keep may overwrite, so the collectors copy the
  // list out at once.
  const RootAttributeList* find(std::string_view tag, std::initializer_list<std::string_view> written) const {
    for (const Entry& e : entries_)
      if (e.kept && e.tag.size() == tag.size() && e.tag == tag && same_written(e, written)) return &e.list;
    return nullptr;
  }

  // Called only after find has missed, so the same tag and prefixes don't fill two entries. A
  // longer tag is simply not remembered and is read again each time.
  void keep(std::string_view tag, std::initializer_list<std::string_view> written, const RootAttributeList& list) {
    if (tag.size() > kMaxBytes) return;
    Entry& e = entries_[next_];
    // Entries are replaced in turn: after entry 7 comes entry 0. A hit doesn't change the order,
    // so the oldest kept list goes first, however often it was used.
    next_ = (next_ + 1) % kEntries;
    e.kept = true;
    e.tag.assign(tag);
    // Copied into owned strings, since the caller's views need not outlive the call while the
    // entry does.
    e.written.assign(written.begin(), written.end());
    e.list = list;
  }

 private:
  struct Entry {
    bool kept = false;
    std::string tag;
    std::vector<std::string> written;
    RootAttributeList list;
  };

  // The order counts: {"w", "r"} and {"r", "w"} are different keys, which costs a second read but
  // never gives a wrong list.
  static bool same_written(const Entry& e, std::initializer_list<std::string_view> written) {
    return std::equal(e.written.begin(), e.written.end(), written.begin(), written.end());
  }

  std::array<Entry, kEntries> entries_;
  size_t next_ = 0;  // the entry replaced next
};

Result<RootAttributeList, xml::OxmlError> read_root_declarations(std::string_view tag,
                                                                 std::initializer_list<std::string_view> written) {
  RootAttributeList out;
  xml::Attributes attrs(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return out;
    std::string_view prefix;
    if (!xml::is_namespace_declaration(a->name, &prefix)) continue;
    // The default declaration has an empty prefix and passes this filter whatever `written` holds.
    if (!prefix.empty() && std::find(written.begin(), written.end(), prefix) != written.end()) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(a->value));
    // Room is taken at the first declaration kept, so a root that keeps none allocates no list.
    if (out.empty()) out.reserve(namespace_declaration_room(tag, a->value));
    out.emplace_back(std::string(a->name), std::move(value));
  }
}

Result<RootAttributeList, xml::OxmlError> read_root_attributes(std::string_view tag) {
  RootAttributeList out;
  xml::Attributes attrs(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return out;
    // Skipped before any decoding, so a bad reference inside a declaration is reported by
    // read_root_declarations and not here.
    if (xml::is_namespace_declaration(a->name)) continue;
    TAVRO_TRY(validate_utf8(a->name));
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(a->value));
    out.emplace_back(std::string(a->name), std::move(value));
  }
}

}  // namespace

Result<RootAttributeList, xml::OxmlError> collect_root_declarations(std::string_view tag,
                                                                   std::initializer_list<std::string_view> written) {
  RootListMemo& memo = RootListMemo::for_thread(true);
  if (const RootAttributeList* kept = memo.find(tag, written)) return *kept;
  // A failed read returns from here, before keep, so a faulty tag is read again and gives its
  // error each time.
  TAVRO_ASSIGN_OR_RETURN(RootAttributeList out, read_root_declarations(tag, written));
  memo.keep(tag, written, out);
  return out;
}

Result<RootAttributeList, xml::OxmlError> collect_root_attributes(std::string_view tag) {
  RootListMemo& memo = RootListMemo::for_thread(false);
  if (const RootAttributeList* kept = memo.find(tag, {})) return *kept;
  TAVRO_ASSIGN_OR_RETURN(RootAttributeList out, read_root_attributes(tag));
  memo.keep(tag, {}, out);
  return out;
}

void write_root_attributes(xml::Writer& writer, const RootAttributeList& declarations,
                           const RootAttributeList& attributes, std::initializer_list<std::string_view> written) {
  writer.attributes(declarations);
  const auto declared = [&](std::string_view prefix) {
    // An unprefixed attribute is in no namespace and `xml` is bound by the XML namespaces
    // standard, so neither needs a declaration.
    if (prefix.empty() || prefix == "xml") return true;
    if (std::find(written.begin(), written.end(), prefix) != written.end()) return true;
    return std::any_of(declarations.begin(), declarations.end(), [&](const auto& d) {
      // For "xmlns:w14" the first six characters match and the rest, "w14", is compared. The first
      // test also ensures that substr(6) is within the name; a plain "xmlns" fails it and binds no
      // prefix.
      return std::string_view(d.first).substr(0, 6) == "xmlns:" && std::string_view(d.first).substr(6) == prefix;
    });
  };
  for (const auto& [name, value] : attributes)
    if (declared(xml::name_prefix(name))) writer.attribute(name, value);
}

}  // namespace tavro::oxml
