// Treats arbitrary bytes as a stored main document part: builds its retained
// namespace owners and merges the part with them. Checks that a merge that succeeds
// gives a part whose owners still read, and that without owners it is a plain copy.
// Then does what a save does with a part that reads: writes the body anew and merges
// that with the owners, which may refuse but must not crash. The readings of a long
// body in chunks, made here on chunks small enough for the input, must read as the
// readings in one piece, whatever the cuts, and the digests of an owner's lists those of
// the lists. Over a part the body reader accepts, the scan without the XML reader
// answers as the one with it.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/merge/detail/owner_spans.h"
#include "document/merge/namespace_owners.h"
#include "document/merge/owner_event_strings.h"
#include "document/merge/retained_merge.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "fuzz_checks.h"

namespace namespace_merge_fuzzer {

using tavro::fuzzing::check;
using tavro::document::MergeError;
using tavro::document::detail::OwnerSpans;

void check_same_spans(const tavro::Result<OwnerSpans, MergeError>& a, const tavro::Result<OwnerSpans, MergeError>& b) {
  check(a.ok() == b.ok());
  if (!a.ok()) {
    check(a.error() == b.error());
    return;
  }
  check(a->spans.size() == b->spans.size());
  for (size_t i = 0; i < a->spans.size(); ++i) {
    const auto& x = a->spans[i];
    const auto& y = b->spans[i];
    check(x.name == y.name && x.declarations == y.declarations && x.start == y.start && x.end == y.end);
    check(a->scope_of(x) == b->scope_of(y));
  }
}

// What the first pass of the owner scan comes to with the spans read after it.
std::string settled(std::string_view input, const tavro::Result<bool, MergeError>& declaring) {
  if (!declaring) return error_text(declaring.error());
  if (!*declaring) return "none";
  auto spans = tavro::document::detail::read_owner_spans_serially(input);
  return spans ? "declaring" : error_text(spans.error());
}

void check_chunked_reads(std::string_view input) {
  using namespace tavro::document::detail;
  const auto serial = read_owner_spans_serially(input);
  const std::string first_pass = settled(input, has_declaring_owner_serially(input));
  for (size_t chunk_bytes : {size_t{7}, size_t{61}}) {
    check_same_spans(read_owner_spans(input, chunk_bytes, 2), serial);
    check(settled(input, has_declaring_owner(input, chunk_bytes, 2)) == first_pass);
  }
  // Over a part the body reader reads whole, the walk without the XML reader, where it
  // answers, answers alike, whatever its stretches.
  if (!tavro::oxml::read_document_part(input)) return;
  for (size_t chunk_bytes : {size_t{5}, size_t{61}, size_t{1} << 20}) {
    const auto told = has_declaring_owner_in_read_part(input, chunk_bytes, 2);
    if (told) check(settled(input, *told) == first_pass);
  }
}

// The digests that owners are compared by are those of their lists, and fail alike.
void check_digests(std::string_view input) {
  using namespace tavro::document;
  const NamespaceScope extra = {{"xmlns:w", std::string(kWordMainNamespace)}};
  auto lists = logical_owner_event_strings(input, {}, extra);
  auto digests = logical_owner_event_digests(input, {}, extra);
  check(lists.ok() == digests.ok());
  if (!lists.ok()) {
    check(lists.error() == digests.error());
    return;
  }
  check(digests->shape_hash == hash_event_list(lists->shape));
  check(digests->content_hash == hash_event_list(lists->content));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::document;
  if (size > 64 * 1024) return 0;  // the owner analysis is quadratic by design
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_chunked_reads(input);
  check_digests(input);
  auto owners = collect_retained_namespace_owners(input);
  if (!owners) return 0;
  if (auto merged = merge_retained_part_xml(input, *owners)) {
    if (owners->empty()) check(*merged == input);
    check(read_modeled_namespace_owner(*merged).ok());
  }
  if (auto body = tavro::oxml::read_document_part(input))
    if (auto written = tavro::oxml::write_document_part(*body))
      if (auto saved = merge_retained_part_xml(*written, *owners); saved && owners->empty()) check(*saved == *written);
  return 0;
}

}  // namespace namespace_merge_fuzzer
