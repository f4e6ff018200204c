// A test helper for the corpus checks; see xml_tree_dump.h.
#include "support/xml_tree_dump.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "xml/attributes.h"
#include "xml/element_text.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::testing {
namespace {

// The namespace URI stands in for the prefix, so a:t and b:t bound to one URI both give "{uri}t",
// and a name without a namespace gives "{}t". A canonicalizer receives element names in this same
// form.
std::string resolved(const xml::ResolvedName& n) {
  std::string out;
  out += '{';
  out += n.ns.uri_or_empty();
  out += '}';
  out += n.local;
  return out;
}

// Looks at the local name only, so a "t" in any namespace keeps its blank text.
bool is_text_element(std::string_view local) {
  return local == "t" || local == "delText" || local == "instrText" || local == "delInstrText";
}

}  // namespace

// Makes one pass over the events. Text, CDATA and references gather in `pending` until the next
// markup event, so "a&amp;b" dumps as the one line "text a&b" however the reader splits it. An
// error discards the dump built so far.
std::string xml_tree_dump(std::string_view bytes, TextCanonicalizer canonical) {
  xml::NsReader reader(bytes);
  std::string out;
  std::string pending;         // character data since the last markup event
  bool pending_is_text = false;  // it directly follows a start tag (element text)
  bool keep = false;             // that element keeps its whitespace
  // Grows and shrinks together with `names`, one element for each open start tag.
  std::vector<bool> keep_stack;
  std::vector<std::string> names;  // open elements, resolved

  // Runs before `names` changes, so names.back() is still the element that holds the text. The
  // canonicalizer goes first, which means its result, not the original text, is tested for being
  // blank.
  auto flush = [&] {
    if (canonical != nullptr && pending_is_text && !names.empty()) canonical(names.back(), pending);
    const bool blank = is_all_white_space(pending);
    if (!pending.empty() && (!blank || (pending_is_text && keep))) {
      out += "  text ";
      out += pending;
      out += '\n';
    }
    pending.clear();
  };
  for (;;) {
    auto next = reader.next();
    if (!next) return std::string("error: ") + next.error().to_string();
    const xml::Event& ev = *next;
    switch (ev.kind) {
      case xml::EventKind::Eof:
        flush();
        return out;
      case xml::EventKind::Text:
      case xml::EventKind::CData:
        pending += ev.content;
        continue;
      case xml::EventKind::Reference:
        pending += xml::reference_event_text(ev);
        continue;
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        flush();
        const xml::ResolvedName name = reader.resolve_element(ev.name);
        std::vector<std::string> attrs;
        bool preserve = false;
        xml::Attributes it(ev, false);
        for (;;) {
          auto a = it.next();
          if (!a) return "error: " + a.error().to_string();
          if (!a->has_value()) break;
          // Declarations have already done their work in the resolved names; writing them out
          // would make a moved or redundant one a difference.
          if (xml::is_namespace_declaration((**a).name)) continue;
          auto value = xml::normalize_attribute_value((**a).value);
          if (!value) return "error: " + value.error().to_string();
          const xml::ResolvedName an = reader.resolve_attribute((**a).name);
          if (an.ns.is(xml::kXmlNamespace) && an.local == "space" && *value == "preserve") preserve = true;
          std::string text = resolved(an);
          text += '=';
          text += *value;
          attrs.push_back(std::move(text));
        }
        std::sort(attrs.begin(), attrs.end());
        out += "start ";
        out += resolved(name);
        for (const std::string& a : attrs) {
          out += ' ';
          out += a;
        }
        out += "\n";
        // An empty tag opens nothing: it writes its "end" here and leaves both stacks alone, so
        // without a canonicalizer <a/> and <a></a> dump alike.
        if (ev.is_start()) {
          keep_stack.push_back(is_text_element(name.local) || preserve);
          names.push_back(resolved(name));
          keep = keep_stack.back();
          pending_is_text = true;
        } else {
          out += "end\n";
          pending_is_text = false;
        }
        continue;
      }
      case xml::EventKind::End:
        flush();
        out += "end\n";
        if (!keep_stack.empty()) keep_stack.pop_back();
        if (!names.empty()) names.pop_back();
        // What follows an end tag is text between elements. `keep` may stay stale, as it is read
        // only while this flag is true.
        pending_is_text = false;
        continue;
      default:
        continue;  // comments and processing instructions do not count; text joins around them
    }
  }
}

// Meant for dumps that differ: equal ones still yield a line number, with both sides empty when
// the dumps end in a newline.
std::string first_dump_difference(const std::string& want, const std::string& got) {
  size_t line = 1, i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) {
    if (want[i] == '\n') ++line;
    ++i;
  }
  // Takes the whole line around offset i. For "a\nbc\n" and "a\nbd\n", i is 3, the line starts at
  // 2, and "bc" and "bd" come back. With no newline ahead, substr stops at the end of the string.
  auto line_at = [&](const std::string& s) {
    size_t b = s.rfind('\n', i == 0 ? 0 : i - 1);
    b = b == std::string::npos ? 0 : b + 1;
    return s.substr(b, s.find('\n', i) - b);
  };
  return "line " + std::to_string(line) + ":\n  read:    " + line_at(want) + "\n  written: " + line_at(got);
}

}  // namespace tavro::testing
