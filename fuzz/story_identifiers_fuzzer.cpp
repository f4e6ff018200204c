// Drives the identifier scans and rewrites of the save over arbitrary story XML: the
// relationship and drawing scans, the drawing-id renumbering, and, on the input read
// as a main part, the identifier normalisation with every bookmark and comment marked
// as added by an edit or the table-of-contents rebuild. Cross-checks: a renumbered story holds exactly the ids it was given and is a
// fixed point of a second renumbering; every span lies inside its text; the
// normalisation is deterministic and never hands out an as-read id.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/ids/drawing_id_renumbering.h"
#include "document/ids/story_id_walk.h"
#include "document/model/word_document.h"
#include "document/save/normalise_identifiers.h"
#include "document/scan/attribute_value_span.h"
#include "document/scan/story_identifiers.h"
#include "fuzz_checks.h"
#include "oxml/body/document_part.h"

namespace story_identifiers_fuzzer {

using namespace tavro;
using namespace tavro::document;

using tavro::fuzzing::check;

constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void exercise_scans(std::string_view xml) {
  (void)collect_story_relationship_ids(xml, {{"xmlns:r", std::string(kRelationships)}});
  const auto ids = collect_story_drawing_ids(xml);
  if (ids) {
    const std::vector<uint32_t> expected(ids->begin(), ids->end());
    const auto occurrences = collect_story_drawing_occurrences(xml, expected, {"rId1"});
    if (occurrences)
      for (const DrawingIdOccurrence& o : *occurrences) check(o.value_start <= o.value_end && o.value_end <= xml.size());
  }
  const auto spans = collect_drawing_id_value_spans(xml);
  std::set<uint32_t> used;
  const auto renumbered = renumber_drawing_ids_in_xml(xml, used);
  check(static_cast<bool>(spans) == static_cast<bool>(renumbered));
  if (!renumbered) return;
  check(used.size() == spans->size());
  if (!used.empty()) check(*used.begin() == 1 && *used.rbegin() == used.size());
  // The new values are plain digits, so the story reads as before and names them.
  const auto again = collect_story_drawing_ids(*renumbered);
  check(static_cast<bool>(again) && *again == used);
  std::set<uint32_t> fresh;
  const auto twice = renumber_drawing_ids_in_xml(*renumbered, fresh);
  check(static_cast<bool>(twice) && *twice == *renumbered);
}

void exercise_spans(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    const std::string_view tag = text.substr(begin, end - begin);
    for (std::string_view name : {"id", "r:id", "w:id"}) {
      const auto span = find_attribute_value_span(tag, name);
      if (span) check(span->begin <= span->end && span->end <= tag.size());
    }
    begin = end + 1;
  }
}

void exercise_normalisation(std::string_view xml) {
  auto body = oxml::read_document_part(xml);
  if (!body) return;
  WordDocument doc;
  doc.body = std::move(*body);
  IdentifierInventory& inv = doc.identifier_inventory;
  // Bookmark starts with an even id an edit's, with an odd one staged by the
  // table-of-contents rebuild; one as-read id kept aside to show it is never handed out.
  for_each_story_paragraph(doc.body->body.items, [&](const oxml::CT_P& p) {
    for (const oxml::BookmarkMarker& m : p.bookmark_markers)
      if (m.start && m.id) {
        inv.bookmark_ids.insert(*m.id);
        (*m.id % 2 == 0 ? inv.authored_bookmark_ids : inv.toc_bookmark_ids).insert(*m.id);
      }
    for (const oxml::CommentRangeMarker& m : p.comment_ranges) inv.comment_ids.insert(m.id);
  });
  inv.bookmark_ids_as_read.insert(0);
  WordDocument first = doc;
  WordDocument second = doc;
  const auto a = normalise_document_identifiers(first);
  const auto b = normalise_document_identifiers(second);
  check(static_cast<bool>(a) == static_cast<bool>(b));
  if (!a) {
    (void)error_text(a.error());
    return;
  }
  check(first == second);
  check(first.identifier_inventory.authored_bookmark_ids.count(0) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tavro::fuzzing::kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  exercise_scans(input);
  exercise_spans(input);
  exercise_normalisation(input);
  return 0;
}

}  // namespace story_identifiers_fuzzer
