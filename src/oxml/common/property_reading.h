// Reading rules shared by the run, paragraph and section property readers: Word names of
// attributes, decoded values, w:val, on/off values, numbers, the tests that decide
// whether a child can be modelled, the namespace bookkeeping of retained fragments, and
// the collection of attributes a modelled element carries beyond its model.
// Tested by tests/cpp/oxml/common/property_reading_test.cpp.
//
// Tags are the raw content of a start or empty-element tag (name and attributes as
// written). None of these routines advances a reader. Each is linear in its input.
//
//   TAVRO_ASSIGN_OR_RETURN(bool b, read_on_off_val("w:b w:val=\"off\"", {"w"}));  // false
#ifndef TAVRO_OXML_COMMON_PROPERTY_READING_H_
#define TAVRO_OXML_COMMON_PROPERTY_READING_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// True when `qname` has a colon, the text after the first colon is `local`, and the text
// before it is a Word prefix entry of `prefixes`. An unprefixed attribute never is.
bool is_word_attribute(std::string_view qname, std::string_view local, const WordPrefixScope& prefixes);

// True for "xmlns" and names beginning "xmlns:".
bool is_namespace_declaration(std::string_view qname);

// An attribute value decoded as an XML reader must: predefined entities and character
// references expanded, literal tabs and line breaks made spaces, the result valid UTF-8.
// Fails with Xml (malformed or unknown reference), Utf8, or InvalidValue for a character
// XML 1.0 forbids (a reference such as &#x1;).
[[nodiscard]] Result<std::string, xml::OxmlError> decode_attribute_value(std::string_view raw);

// True when `raw` is printable ASCII without '&', so that decode_attribute_value gives
// it back unchanged and cannot fail: a reader may then use the bytes as they stand.
bool attribute_decodes_as_itself(std::string_view raw);

// Numbers: an optional sign ("+" only for unsigned) and ASCII digits, in range. Fails with
// ParseInt and the kind's text.
[[nodiscard]] Result<uint32_t, xml::OxmlError> parse_u32_value(std::string_view text);
[[nodiscard]] Result<int32_t, xml::OxmlError> parse_i32_value(std::string_view text);

// The decoded value of the first Word val attribute, or nothing. Fails with XmlAttr for
// a malformed attribute met before the decision, and the decoding errors.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_word_val_attribute(
    std::string_view tag, const WordPrefixScope& prefixes);

// A child whose one modelled attribute is its Word val, read for that value and then
// for the attributes it keeps beyond it, as read_word_val_attribute and then
// collect_extra_attributes(..., {"val"}) read it: the same values and the same first
// fault. Where the thread's tag memo holds the tag's plain reading (the child's scope
// reading has just left it there), one pass over the memo's spans gives both, the value
// as a view where it decodes as itself, and nothing is collected when the tag holds no
// attribute but Word vals; any other tag takes those two readings.
//
//   WordValChild c;
//   TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, c.read_val(tag, prefixes));
//   ... parse *val ...
//   TAVRO_TRY(c.keep_extra_attributes(record.extra_attributes, slot, tag, prefixes, bindings));
//
// The value views the tag or this object, and lasts while both do and until the next
// read_val. extra_attributes and keep_extra_attributes must follow read_val on the
// same tag, with the memo left as it was.
class WordValChild {
 public:
  // Fails as read_word_val_attribute.
  [[nodiscard]] Result<std::optional<std::string_view>, xml::OxmlError> read_val(std::string_view tag,
                                                                                const WordPrefixScope& prefixes);
  // Fails as collect_extra_attributes.
  [[nodiscard]] Result<std::vector<ExtraAttribute>, xml::OxmlError> extra_attributes(
      std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings) const;
  // The same merged into `list` at `slot` (merge_modelled_child_attributes), with no
  // reading where the tag is known to keep nothing.
  [[nodiscard]] Result<void, xml::OxmlError> keep_extra_attributes(std::vector<ModelledChildAttributes>& list,
                                                                  uint8_t slot, std::string_view tag,
                                                                  const WordPrefixScope& prefixes,
                                                                  const std::vector<NamespaceBinding>& bindings) const;

 private:
  std::string decoded_;       // the value, where it does not decode as itself
  bool keeps_nothing_ = false;  // the plain tag holds only Word vals
};

// An on/off value as read_on_off_val reads the Word val it is given.
bool on_off_from_val(std::optional<std::string_view> val);

// An on/off token: "1", "on" and "true" give true; "0", "off" and "false" give false;
// any other text gives nothing.
std::optional<bool> parse_on_off_token(std::string_view token);

// True when the Word val is absent, empty, "1", "on" or "true"; false for any other text.
[[nodiscard]] Result<bool, xml::OxmlError> read_on_off_val(std::string_view tag,
                                                         const WordPrefixScope& prefixes);

// True when the tag carries any attribute other than a Word val (declarations and
// attributes of other namespaces count; with an empty list, any attribute). XmlAttr.
[[nodiscard]] Result<bool, xml::OxmlError> has_attributes_beyond_word_val(std::string_view tag,
                                                                        const WordPrefixScope& prefixes);

// True exactly when the fragment's first event is a start tag and its second an end tag
// (no content at all, not even white space). Fails with the reader's error.
[[nodiscard]] Result<bool, xml::OxmlError> fragment_has_no_content(std::string_view fragment);

// True exactly when the fragment's first event is a start tag whose element holds
// nothing but XML white space text up to its end tag (no element, comment, reference,
// CDATA or processing instruction): it says no more than its empty-element form. Fails
// with the reader's error.
[[nodiscard]] Result<bool, xml::OxmlError> fragment_holds_only_white_space(std::string_view fragment);

// The bindings in force inside an element: `bindings` with every binding of a declared
// prefix replaced by the declaration, appended in order.
std::vector<NamespaceBinding> apply_namespace_declarations(std::vector<NamespaceBinding> bindings,
                                                           const std::vector<NamespaceBinding>& declarations);

// The attributes of `tag` that the model does not name: every attribute except namespace
// declarations and the Word attributes whose local names are in `named`. Each is kept
// with its name as written and its decoded value; a prefix such an attribute uses that
// is not a Word prefix and that the tag itself or `bindings` declares gets an
// "xmlns:prefix" entry after them, so the kept attributes still bind what they use.
// Fails with XmlAttr (malformed or repeated attribute) and the decoding errors.
[[nodiscard]] Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_extra_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings,
    std::initializer_list<std::string_view> named);

// The same for a tag of which no attribute is modelled (a container's own tag), which
// also keeps the tag's own declarations other than those of w and r.
[[nodiscard]] Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_all_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_PROPERTY_READING_H_
