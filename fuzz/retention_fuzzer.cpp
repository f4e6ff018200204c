// Drives the retention layer over arbitrary bytes: the well-formedness gate, element
// capture cross-checked against writing the same events back one by one, element
// text, fragment completion (which must be idempotent), namespace scopes, the
// Word-prefix bookkeeping and the page-number start editor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "oxml/common/fragment_namespaces.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/section/page_number_start_editor.h"
#include "xml/capture.h"
#include "xml/element_text.h"
#include "xml/reader.h"
#include "xml/well_formedness.h"
#include "xml/writer.h"

namespace retention_fuzzer {

using namespace tavro;

using tavro::fuzzing::check;

// The capture as defined: every event written back until the matching end tag.
std::optional<std::string> capture_by_events(xml::Reader& reader, const xml::Event& start) {
  // Depth counts only open elements named like the start tag. For <a><b></b><a></a></a> it goes 1,
  // 2, 1, 0, and the b tags are copied without touching it.
  std::string out;
  xml::Writer writer(out);
  writer.write(start);
  size_t depth = 1;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return std::nullopt;
    // Input that ends before the element closes still counts as a capture and yields what was
    // gathered so far; only a reader error gives nullopt.
    if (ev->is_eof()) return out;
    if (ev->is_start() && ev->name == start.name) ++depth;
    writer.write(*ev);
    // The decrement stands last in the condition so that it runs only for an end tag of the same
    // name.
    if (ev->is_end() && ev->content == start.name && --depth == 0) return out;
  }
}

// Bits 8, 16, 32 and 64 of flags choose the arguments here; the caller spends bits 1, 2 and 4 on
// the reader settings, so the two choices vary independently.
void exercise_fragment(std::string_view fragment, uint8_t flags) {
  const std::string w(oxml::kWordMainNamespace);
  // The bindings include a default namespace and a URI holding characters that must be escaped
  // inside an attribute value.
  const std::vector<oxml::NamespaceBinding> bindings = {
      {"w", w}, {"", "urn:d"}, {"p", "urn:p&<\""}, {"mc", "urn:mc"}};
  auto completed = oxml::analyze_fragment_namespaces(fragment, bindings);
  if (completed) {
    // Completion may add to a fragment but never shorten it, and a completed fragment must come
    // back unchanged from a second pass with the same bindings.
    check(completed->size() >= fragment.size());
    auto again = oxml::analyze_fragment_namespaces(*completed, bindings);
    check(again.ok() && *again == *completed);
  }
  const oxml::WordPrefixScope scope = (flags & 8) ? oxml::WordPrefixScope{"w"}
                                                  : oxml::WordPrefixScope{oxml::make_binding_record("w", w), "w"};
  (void)oxml::check_retained_source_prefixes(fragment, scope);
  std::string out;
  xml::Writer writer(out);
  const std::optional<std::string_view> value =
      (flags & 16) ? std::optional<std::string_view>() : std::optional<std::string_view>("v&1");
  auto typed = oxml::write_typed_attributes_over_retained_source(writer, fragment, scope, value, "w");
  // A refused write must leave the output untouched, with no half-written tag.
  if (!typed) check(out.empty());
  (void)oxml::fragment_root_is_word_element(fragment, scope, "e");

  const std::optional<uint32_t> start = (flags & 32) ? std::optional<uint32_t>() : std::optional<uint32_t>(42);
  auto edited = oxml::insert_word_attribute_into_start_tag(
      fragment, start, "w:start", (flags & 64) ? std::optional<std::string_view>("w") : std::nullopt, {"tavroWord"});
  // With a start given, its digits must appear in the edited tag; without one, the edit may remove
  // text but not make the fragment longer.
  if (edited && start) check(edited->find("42") != std::string::npos);
  if (edited && !start) check(edited->size() <= fragment.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);

  (void)xml::check_xml_well_formed(in);

  xml::ReaderSettings settings;
  // With flags 5, for example, leading text is trimmed, trailing text is kept and end tag names go
  // unchecked.
  settings.trim_text_start = flags & 1;
  settings.trim_text_end = flags & 2;
  settings.check_end_names = !(flags & 4);
  // Both readers get the same input and settings and must advance in step: whatever one consumes
  // in an iteration, the other has to consume too, or the later comparisons mean nothing.
  xml::Reader a(in, settings);
  xml::Reader b(in, settings);
  oxml::WordPrefixScope scope;
  size_t captures = 0;
  for (;;) {
    auto ea = a.next();
    auto eb = b.next();
    check(ea.ok() == eb.ok());
    if (!ea || ea->is_eof()) break;
    if (ea->is_tag()) {
      // Each tag extends the same starting scope; the result is not carried down to child
      // elements.
      auto extended = oxml::extend_namespace_scope(ea->content, scope);
      if (extended) {
        (void)oxml::is_word_qname(ea->name, "p", *extended);
        (void)oxml::collect_recorded_bindings(*extended);
      }
      (void)oxml::needs_retained_source(ea->content, scope, ea->is_start());
      if (ea->is_empty()) exercise_fragment(xml::serialize_empty_element(ea->content), flags);
    }
    // At most eight start tags per input are consumed as whole elements: the odd-numbered ones are
    // captured, the even-numbered ones read as text or skipped. Later start tags pass as ordinary
    // events.
    if (ea->is_start() && captures < 8) {
      ++captures;
      if (captures % 2 == 0) {
        // Element text on one reader, a skip on the other: both end at the same place.
        (void)xml::read_element_text(a, ea->name);
        (void)xml::skip_element(b, eb->name);
        continue;
      }
      auto captured = xml::capture_element_as_raw_xml(a, *ea);
      auto expected = capture_by_events(b, *eb);
      // Both ways of capturing must agree on failure as well as on the bytes.
      check(captured.ok() == expected.has_value());
      if (captured) {
        check(*captured == *expected);
        exercise_fragment(*captured, flags);
      }
      // After a failed capture the readers need not stand at the same place, so the lockstep walk
      // ends here.
      if (!captured) break;
    }
  }
  return 0;
}

}  // namespace retention_fuzzer
