// WordTagName: the Word name test of one tag, made once for the several names a reader
// tries on it.
// Tested by tests/cpp/oxml/body/word_tag_name_test.cpp.
//
// A reader classifying a child tries its name against one local name after another
// ("tcPr", "p", "tbl", ...), and each is_word_qname call looked the tag's prefix up in
// the scope again. Here the lookup is made once; each test is then a comparison of
// local names. `is(local)` is exactly is_word_qname(qname, local, scope) for the
// qname and scope given at construction (the test pins it).
//
//   const WordTagName is(ev.name, child);
//   if (is("tcPr")) ...
#ifndef TAVRO_OXML_BODY_DETAIL_WORD_TAG_NAME_H_
#define TAVRO_OXML_BODY_DETAIL_WORD_TAG_NAME_H_

#include <string_view>

#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml::detail {

class WordTagName {
 public:
  // Views into `qname`, which must outlive this.
  WordTagName(std::string_view qname, const WordPrefixScope& scope) {
    if (qname.empty()) return;
    const size_t colon = qname.find(':');
    // No colon: an unprefixed name is Word's where the default namespace is (the empty
    // entry); otherwise the prefix before the first colon must be a Word prefix entry.
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    local_ = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    word_ = has_word_entry(scope, prefix);
  }

  bool operator()(std::string_view local) const { return word_ && local_ == local; }

 private:
  std::string_view local_;  // after the first colon, or the whole name
  bool word_ = false;       // the prefix (or the default namespace) is Word's here
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_WORD_TAG_NAME_H_
