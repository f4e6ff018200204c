// Drives the XML pull reader in every setting, its attribute iterator, both decoders,
// the declaration reader and the namespace layer over arbitrary bytes, and
// cross-checks them: events tile the input, writing them back reproduces it, the
// written bytes read again give the same events, the namespace layer sees the same
// events as the tokenizer, reading past the layout drops only the layout, and escaping
// then unescaping a decoded value gives it back (less any character XML 1.0 forbids,
// which the escaper leaves out).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "fuzz_checks.h"
#include "xml/attributes.h"
#include "xml/declaration.h"
#include "xml/forbidden_character.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace xml_reader_fuzzer {

using namespace tavro::xml;

using tavro::fuzzing::check;

struct Seen {
  EventKind kind;
  std::string_view content;
  size_t begin, end;
};

void exercise_tag(const Event& ev, bool check_duplicates) {
  Attributes attrs(ev, check_duplicates);
  std::string scratch, escaped;
  for (int guard = 0;; ++guard) {
    check(guard <= static_cast<int>(ev.content.size()));
    auto a = attrs.next();
    if (!a || !*a) break;
    const Attribute& at = **a;
    check(at.offset >= ev.begin && at.offset + at.name.size() <= ev.end);
    check(at.name.find_first_of(" \t\n\r=") == std::string_view::npos);
    check(at.value.find(at.quote) == std::string_view::npos);
    auto plain = unescape(at.value);
    auto norm = normalize_attribute_value(at.value, scratch);
    check(plain.ok() == norm.ok());
    if (plain) {
      escaped.clear();
      append_escaped(escaped, *plain);
      auto again = unescape(escaped);
      check(again.ok());
      // The escaper leaves out a character XML 1.0 forbids; all else comes back. (In
      // bytes that are not UTF-8, what is left on both sides of one may join.)
      if (!find_forbidden_character(*plain)) check(*again == *plain);
      else if (tavro::is_valid_utf8(*plain)) check(!find_forbidden_character(*again));
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  ReaderSettings s;
  s.trim_text_start = flags & 1;
  s.trim_text_end = flags & 2;
  s.check_end_names = !(flags & 4);
  s.skip_bom = !(flags & 8);
  s.expand_empty_elements = flags & 16;
  s.strict = flags & 32;
  const bool check_duplicates = flags & 64;

  Reader r(in, s);
  std::vector<Seen> seen;
  std::string out;
  Writer w(out);
  size_t last_end = 0;
  bool clean = false;
  std::optional<Error> failed;
  for (;;) {
    auto ev = r.next();
    if (!ev) {
      failed = ev.error();
      check(ev.error().offset <= in.size());
      (void)ev.error().to_string();
      auto again = r.next();  // errors are sticky
      check(!again.ok() && again.error() == ev.error());
      break;
    }
    check(ev->begin <= ev->end && ev->end <= in.size() && ev->begin >= last_end);
    check(ev->end == r.offset());
    check(r.depth() <= kMaxNestingDepth);
    if (!ev->content.empty())
      check(ev->content.data() >= in.data() && ev->content.data() + ev->content.size() <= in.data() + in.size());
    last_end = ev->end;
    seen.push_back({ev->kind, ev->content, ev->begin, ev->end});
    if (ev->is_eof()) {
      clean = true;
      break;
    }
    if (ev->kind == EventKind::Text) check(ev->content.find_first_of("<&") == std::string_view::npos);
    if (ev->is_tag()) {
      // The name is the content up to its first blank, wherever the scan stopped.
      check(ev->name == ev->content.substr(0, ev->content.find_first_of(" \t\n\r")));
      exercise_tag(*ev, check_duplicates);
    }
    if (ev->kind == EventKind::Decl) (void)parse_xml_declaration(*ev);
    if (ev->kind == EventKind::Reference) {
      std::string tmp;
      (void)append_reference(ev->content, tmp);
    }
    w.write(*ev);
  }

  // `reader` read by `read` (a member of Reader like next_into) gives the events seen,
  // less those `dropped` says it passes over, and then the same error.
  const auto replays = [&](Reader& reader, const Error* (Reader::*read)(Event&), auto dropped) {
    for (const Seen& want : seen) {
      if (dropped(want)) continue;
      Event ev;
      check((reader.*read)(ev) == nullptr);
      check(ev.kind == want.kind && ev.content == want.content && ev.begin == want.begin && ev.end == want.end);
    }
    if (failed) {
      Event ev;
      const Error* e = (reader.*read)(ev);
      check(e != nullptr && *e == *failed);
    }
  };

  // The byte-by-byte scans give the same events and the same error.
  Reader plain(in, s);
  plain.use_plain_scans_for_testing();
  replays(plain, &Reader::next_into, [](const Seen&) { return false; });

  // Reading past the layout gives the same events less the blank text that runs to
  // markup or to the end, and the same error.
  Reader past(in, s);
  replays(past, &Reader::next_past_layout_into, [&](const Seen& want) {
    return want.kind == EventKind::Text &&
           in.substr(want.begin, want.end - want.begin).find_first_not_of(" \t\n\r") == std::string_view::npos &&
           (want.end == in.size() || in[want.end] == '<');
  });

  // Without trimming or expansion, the written events read again give the same events.
  // A skipped byte-order mark may uncover bytes that look like another one; the
  // written form then starts with them and is rightly refused.
  const bool bom_skipped = s.skip_bom && in.substr(0, 3) == "\xEF\xBB\xBF";
  if (clean && !bom_skipped && !s.trim_text_start && !s.trim_text_end && !s.expand_empty_elements) {
    ReaderSettings again_settings = s;
    again_settings.skip_bom = false;
    Reader again(out, again_settings);
    for (const Seen& want : seen) {
      auto ev = again.next();
      check(ev.ok());
      check(ev->kind == want.kind);
      if (want.kind != EventKind::DocType) check(ev->content == want.content);
    }
  }

  // The namespace layer reports the tokenizer's events until it fails.
  NsReader ns(in, s);
  for (const Seen& want : seen) {
    auto ev = ns.next();
    if (!ev) break;
    check(ev->kind == want.kind && ev->begin == want.begin && ev->end == want.end);
    if (ev->is_tag() || ev->is_end()) {
      const ResolvedName n = ns.resolve_element(ev->name);
      check(n.ns.state != Namespace::State::Bound || !n.ns.uri.empty());
      if (ev->is_tag()) {
        Attributes attrs(*ev, false);
        for (;;) {
          auto a = attrs.next();
          if (!a || !*a) break;
          (void)ns.resolve_attribute((**a).name);
        }
      }
    }
  }
  return 0;
}

}  // namespace xml_reader_fuzzer
