// The text of a story part as the revision tests compare it: the characters of every
// w:t and w:delText in document order, each paragraph ended by a line feed, so that a
// deletion left behind by an acceptance shows as text that should have gone.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_REVISION_REVISION_STORY_TEXT_H_
#define TAVRO_TESTS_CPP_DOCUMENT_REVISION_REVISION_STORY_TEXT_H_

#include <string>
#include <string_view>

#include "xml/event.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::document::revision_test {

inline std::string story_text(std::string_view xml) {
  xml::Reader reader(xml);
  std::string out;
  int in_text = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) break;
    const std::string_view local = ev->is_start() || ev->is_end() || ev->is_empty() ? xml::local_name(ev->name) : "";
    if (ev->is_start() && (local == "t" || local == "delText")) ++in_text;
    if (ev->is_end() && (local == "t" || local == "delText")) --in_text;
    if (ev->is_end() && local == "p") out += '\n';
    if (ev->is_empty() && local == "p") out += '\n';
    if (in_text > 0 && ev->kind == xml::EventKind::Text) out += ev->content;
    if (in_text > 0 && ev->kind == xml::EventKind::Reference) {
      std::string piece;
      if (xml::append_reference(ev->content, piece)) out += piece;
    }
  }
  return out;
}

}  // namespace tavro::document::revision_test

#endif  // TAVRO_TESTS_CPP_DOCUMENT_REVISION_REVISION_STORY_TEXT_H_
