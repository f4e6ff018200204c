// The attribute iterator.
// Tested by tests/cpp/xml/attributes_test.cpp.
#include "xml/attributes.h"

#include <unordered_set>

#include "xml/detail/scan.h"

namespace tavro::xml {

struct Attributes::Seen {
  std::unordered_set<std::string_view> names;
};

namespace {

size_t name_length(std::string_view content) {
  size_t i = 0;
  while (i < content.size() && !is_xml_space(content[i])) ++i;
  return i;
}

}  // namespace

Attributes::Attributes(const Event& tag, bool check_duplicates)
    : s_(tag.raw_attributes()),
      base_(tag.begin + 1 + tag.name.size()),
      check_duplicates_(check_duplicates) {}

Attributes::Attributes(std::string_view tag_content, size_t base, bool check_duplicates)
    : check_duplicates_(check_duplicates) {
  const size_t n = name_length(tag_content);
  s_ = tag_content.substr(n);
  base_ = base + n;
}

Attributes::~Attributes() = default;

Result<std::optional<Attribute>, Error> Attributes::fail(Error e) {
  error_ = e;
  return Err(std::move(e));
}

bool Attributes::seen_before(std::string_view name) {
  if (count_ < kInlineDuplicateCheck) {
    for (size_t i = 0; i < count_; ++i)
      if (first_[i] == name) return true;
    first_[count_++] = name;
    return false;
  }
  for (const std::string_view& n : first_)
    if (n == name) return true;
  if (!more_) more_ = std::make_unique<Seen>();
  ++count_;
  return !more_->names.insert(name).second;
}

Result<std::optional<Attribute>, Error> Attributes::next() {
  if (error_) return Err(*error_);
  const size_t n = s_.size();
  const size_t start = pos_;
  while (pos_ < n && is_xml_space(s_[pos_])) ++pos_;
  if (pos_ >= n) return std::optional<Attribute>();
  const size_t name_begin = pos_;
  while (pos_ < n && !is_xml_space(s_[pos_]) && s_[pos_] != '=') ++pos_;
  Attribute a;
  a.name = s_.substr(name_begin, pos_ - name_begin);
  a.offset = base_ + name_begin;
  if (need_space_ && start == name_begin) return fail(Error(ErrorKind::AttrExpectedSpace, a.offset, a.name));
  while (pos_ < n && is_xml_space(s_[pos_])) ++pos_;
  if (pos_ >= n || s_[pos_] != '=') return fail(Error(ErrorKind::AttrExpectedEquals, a.offset, a.name));
  ++pos_;
  while (pos_ < n && is_xml_space(s_[pos_])) ++pos_;
  if (pos_ >= n) return fail(Error(ErrorKind::AttrExpectedValue, a.offset, a.name));
  const char q = s_[pos_];
  if (q != '"' && q != '\'') return fail(Error(ErrorKind::AttrUnquotedValue, a.offset, a.name));
  const size_t close = q == '"' ? detail::find_any<'"'>(s_.data(), pos_ + 1, n)
                                 : detail::find_any<'\''>(s_.data(), pos_ + 1, n);
  if (close == detail::kNpos) return fail(Error(ErrorKind::AttrUnclosedValue, a.offset, a.name));
  a.quote = q;
  a.value = s_.substr(pos_ + 1, close - pos_ - 1);
  pos_ = close + 1;
  need_space_ = true;
  if (check_duplicates_ && seen_before(a.name))
    return fail(Error(ErrorKind::AttrDuplicate, a.offset, a.name));
  return std::optional<Attribute>(a);
}

}  // namespace tavro::xml
