// The attribute iterator over the raw content of a start or empty-element tag.
// Tested by tests/cpp/xml/attributes_test.cpp.
//
// Attributes come back in document order with their raw name and raw value (the bytes
// between the quotes, escapes as written); decode a value with xml/unescape.h.
// Lifetime: names and values are views into the tag's content, so they stay valid
// while the reader's input buffer lives.
// Cost: linear in the tag. The duplicate check compares each name with the earlier
// ones directly for the first kInlineDuplicateCheck attributes and through a hash set
// beyond that, so a hostile tag with many attributes stays near linear.
//
//   Attributes attrs(ev);  // ev is a Start or Empty event
//   for (;;) {
//     TAVRO_ASSIGN_OR_RETURN(std::optional<Attribute> a, attrs.next());
//     if (!a) break;
//     if (a->name == "w:val") ...
//   }
#ifndef TAVRO_XML_ATTRIBUTES_H_
#define TAVRO_XML_ATTRIBUTES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/result.h"
#include "xml/error.h"
#include "xml/event.h"

namespace tavro::xml {

struct Attribute {
  std::string_view name;   // qualified name as written
  std::string_view value;  // raw value between the quotes, still escaped
  char quote = '"';        // the quote character used, '"' or '\''
  size_t offset = 0;       // byte offset of the name within the input (see Attributes)
};

class Attributes {
 public:
  static constexpr size_t kInlineDuplicateCheck = 16;
  static constexpr size_t kInlineNames = 64;

  // Over the attribute part of a Start or Empty event; offsets are input offsets.
  explicit Attributes(const Event& tag, bool check_duplicates = true);
  // Over raw tag content ("name attr='v' ..."); offsets count from `base`.
  explicit Attributes(std::string_view tag_content, size_t base = 0, bool check_duplicates = true);
  ~Attributes();
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  // The next attribute, nothing after the last one. After an error, returns it again.
  // Errors (offsets at the attribute's name): AttrExpectedEquals (a name without '='),
  // AttrExpectedValue ('=' at the end of the tag), AttrUnquotedValue (a value not in
  // quotes), AttrUnclosedValue (no closing quote), AttrExpectedSpace (no whitespace
  // between a value and the next name), AttrDuplicate (a name seen before in this tag,
  // with the duplicate check on).
  [[nodiscard]] Result<std::optional<Attribute>, Error> next();

  // Switches the duplicate check; takes effect for the attributes still to come.
  void set_check_duplicates(bool on) { check_duplicates_ = on; }

 private:
  Result<std::optional<Attribute>, Error> fail(Error e);
  bool seen_before(std::string_view name);
  bool seen_before_among_many(std::string_view name);

  struct Seen;
  // A name already met, as a plain pair so that the array below is left uninitialised
  // on construction: only its first count_ entries are ever read.
  struct SeenName {
    const char* data;
    size_t size;
  };
  std::string_view s_;  // the attribute part of the tag, starting after the name
  size_t base_ = 0;     // input offset of s_[0]
  size_t pos_ = 0;
  bool check_duplicates_ = true;
  bool need_space_ = false;  // a value just ended: whitespace must come next
  std::optional<Error> error_;
  std::array<SeenName, kInlineDuplicateCheck> first_;  // names checked directly
  size_t count_ = 0;
  // The names after those, up to kInlineNames in all (a part's root declares some
  // thirty namespaces), checked by a fingerprint first and held without allocating.
  std::array<SeenName, kInlineNames - kInlineDuplicateCheck> next_;
  std::array<uint32_t, kInlineNames - kInlineDuplicateCheck> next_prints_;
  std::unique_ptr<Seen> more_;  // names beyond kInlineNames, and those before them
};

namespace attributes_detail {
template <typename R, typename Mapped>
struct WalkError {
  using type = Mapped;  // `visit` returns void or bool: only the iterator can fail
};
template <typename T, typename E, typename Mapped>
struct WalkError<Result<T, E>, Mapped> {
  using type = E;
};
struct KeepError {
  Error operator()(Error e) const { return e; }
};
}  // namespace attributes_detail

// Calls `visit(attribute)` for each attribute still to come, in order. `visit` returns
// void, bool, Result<void, E> or Result<bool, E>; false ends the walk before the later
// attributes are read (so a malformed attribute after that point is not met), and an
// error of `visit` ends it with that error. The iterator's error is returned through
// `map_error` (an Error as it is by default; a component passes its own mapping), so
// the walk fails with E, or with what `map_error` gives when `visit` cannot fail.
//
//   TAVRO_TRY(for_each_attribute(attrs, [&](const Attribute& a) { names.push_back(a.name); }));
template <typename Visit, typename MapError = attributes_detail::KeepError>
[[nodiscard]] auto for_each_attribute(Attributes& attrs, Visit&& visit, MapError&& map_error = {})
    -> Result<void, typename attributes_detail::WalkError<decltype(visit(std::declval<const Attribute&>())),
                                                          decltype(map_error(std::declval<Error>()))>::type> {
  using Returned = decltype(visit(std::declval<const Attribute&>()));
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(map_error(std::move(a).error()));
    if (!a->has_value()) return Ok{};
    if constexpr (std::is_void_v<Returned>) {
      visit(**a);
    } else if constexpr (std::is_same_v<Returned, bool>) {
      if (!visit(**a)) return Ok{};
    } else {
      auto step = visit(**a);
      if (!step) return Err(std::move(step).error());
      if constexpr (!std::is_void_v<typename Returned::value_type>) {
        if (!*step) return Ok{};
      }
    }
  }
}

// Whether every attribute of raw tag content ("name attr='v' ...") reads without error,
// duplicates checked: the first error an Attributes over it would give, offsets from 0.
// A usual tag (up to kInlineDuplicateCheck attributes, each `name="value"` with one
// blank before it) is checked in one pass that builds no attribute; any other goes
// through Attributes itself, so the answer is always that of the iterator. Linear in
// the tag; for a pass that only checks tags it keeps as written.
[[nodiscard]] Result<void, Error> check_attributes(std::string_view tag_content);

}  // namespace tavro::xml

#endif  // TAVRO_XML_ATTRIBUTES_H_
