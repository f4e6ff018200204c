// The attribute walks of the model readers: every attribute of a tag in order, its
// value raw (for_each_attribute) or decoded before anything looks at its name
// (for_each_decoded_attribute: one value that does not decode fails the read whatever
// the attribute is). Linear in the tag.
#ifndef TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_
#define TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// What a `take` that can fail returns: Ok{} to go on, or the error that ends the walk.
using AttributeStep = Result<void, xml::OxmlError>;

// Calls `take(attribute)` for each attribute still to come in `attrs`, in order, with the
// value raw: a reader decodes only the values it looks at, so a value it passes over
// cannot fail the read. `take` returns void, bool, AttributeStep or Result<bool,
// xml::OxmlError>; false ends the walk before the later attributes are read, and the
// first error ends it too. Fails with XmlAttr (or Xml) for a malformed attribute, or
// with what `take` returns. The walk itself is xml::for_each_attribute's.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_attribute(xml::Attributes& attrs, Take&& take) {
  return xml::for_each_attribute(attrs, std::forward<Take>(take), from_xml_error);
}

// The same over the raw content of a tag (offsets count from the tag's start). A tag
// the thread's memo holds (most often the one whose scope was just read) read without
// fault then: its attributes are taken from the memo, as the iterator would give them.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_attribute(std::string_view tag, Take&& take) {
  if (const TagAttributeMemo::Hit* hit = TagAttributeMemo::for_thread().find(tag)) {
    using Returned = decltype(take(std::declval<const xml::Attribute&>()));
    for (size_t i = 0; i < hit->size(); ++i) {
      const xml::Attribute a = hit->attribute(tag, i);
      if constexpr (std::is_void_v<Returned>) {
        take(a);
      } else if constexpr (std::is_same_v<Returned, bool>) {
        if (!take(a)) return Ok{};
      } else {
        auto step = take(a);
        if (!step) return Err(std::move(step).error());
        if constexpr (!std::is_void_v<typename Returned::value_type>) {
          if (!*step) return Ok{};
        }
      }
    }
    return Ok{};
  }
  xml::Attributes attrs(tag);
  return detail::for_each_attribute(attrs, std::forward<Take>(take));
}

// Calls `take(attribute, decoded_value)` for each attribute of `tag` in order, every
// value decoded before `take` looks at its name; `take` returns Result<void,
// xml::OxmlError> and its first error ends the walk. Fails with XmlAttr for a
// malformed attribute, Xml/Utf8 for a value, or what `take` returns.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_decoded_attribute(std::string_view tag, Take&& take) {
  return detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    return take(attr, std::move(value));
  });
}

// An attribute as a reader that walks its tag once sees it: the value decoded, and, when
// the bytes before the name's first colon are a Word prefix, the local name after that
// colon (is_word_attribute, asked once). The views last until the walk's next step.
struct DecodedAttribute {
  std::string_view name;   // as written
  std::string_view value;  // decoded
  bool word = false;       // a Word attribute
  std::string_view local;  // after the first colon when `word`; empty otherwise

  // Comparisons of a fixed size, made in place: the readers ask several per attribute.
  template <size_t N>
  bool is(const char (&known)[N]) const {
    return word && local.size() == N - 1 && std::memcmp(local.data(), known, N - 1) == 0;
  }
};

// Calls `take(attribute)` (a DecodedAttribute; `take` returns AttributeStep) for each
// attribute of `tag` in order, every value decoded before `take` looks at its name, as
// for_each_decoded_attribute: one value that does not decode fails the walk whatever
// the attribute is. A value that decodes as itself (nearly all: "single", "4", "auto")
// is looked at where it stands, so only what a reader keeps is copied. Fails as
// for_each_decoded_attribute.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_decoded_attribute_view(std::string_view tag,
                                                                           const WordPrefixScope& prefixes,
                                                                           Take&& take) {
  std::string decoded;
  return detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> AttributeStep {
    DecodedAttribute a{attr.name, attr.value};
    if (!attribute_decodes_as_itself(a.value)) {
      TAVRO_ASSIGN_OR_RETURN(decoded, decode_attribute_value(a.value));
      a.value = decoded;
    }
    size_t colon = 0;
    while (colon < a.name.size() && a.name[colon] != ':') ++colon;
    a.word = colon < a.name.size() && is_word_prefix(a.name.substr(0, colon), prefixes);
    if (a.word) a.local = a.name.substr(colon + 1);
    return take(a);
  });
}

// The attributes a single-walk reader does not type, kept as collect_extra_attributes
// keeps them while every attribute of the tag is a Word attribute (w:themeFill and the
// like): a copy of each with its decoded value, in order. A name that might declare a
// namespace, or one outside Word, needs the declarations the full collection adds; the
// reader then collects again from the tag (a walk that can fail only where the first
// one already has), and nothing more is copied here.
class UntypedWordAttributes {
 public:
  // Every attribute of the tag goes through note, those the reader types too: a
  // collection that keeps a typed attribute outside Word (and then drops it) has
  // declared its prefix all the same.
  void note(const DecodedAttribute& a) {
    if (!a.word || (a.name.size() >= 5 && std::memcmp(a.name.data(), "xmlns", 5) == 0)) again_ = true;
  }
  // An attribute the reader does not type, after note.
  void keep(const DecodedAttribute& a) {
    if (!again_) kept_.push_back(ExtraAttribute{a.name, a.value, true});
  }
  // Whether the tag must be collected again.
  bool collect_again() const { return again_; }
  // The attributes kept, when it need not.
  std::vector<ExtraAttribute> take() { return std::move(kept_); }
  // What collect_extra_attributes gives for the walk's tag: the attributes kept, or
  // the collection made again. Its errors, which a walk that read the tag without
  // fault never meets.
  [[nodiscard]] Result<std::vector<ExtraAttribute>, xml::OxmlError> collected(
      std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings,
      std::initializer_list<std::string_view> named) {
    if (!again_) return take();
    return collect_extra_attributes(tag, prefixes, bindings, named);
  }

 private:
  std::vector<ExtraAttribute> kept_;
  bool again_ = false;
};

// The decoded value of the first Word attribute named `local` (see is_word_attribute),
// or nothing. The walk stops there: a malformed attribute after it is not met. Fails
// with XmlAttr for a malformed attribute before it, and the decoding errors.
[[nodiscard]] inline Result<std::optional<std::string>, xml::OxmlError> read_first_word_attribute(
    std::string_view tag, std::string_view local, const WordPrefixScope& prefixes) {
  std::optional<std::string> found;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> Result<bool, xml::OxmlError> {
    if (!is_word_attribute(attr.name, local, prefixes)) return true;
    TAVRO_ASSIGN_OR_RETURN(found, decode_attribute_value(attr.value));
    return false;
  }));
  return found;
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_
