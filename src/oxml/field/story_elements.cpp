// Tested by tests/cpp/oxml/field/story_elements_test.cpp.
//
// A stack of open elements, each with its namespace group, whether its content is
// hidden (opaque) and the story kind it keeps. End tags are not matched by name here
// (the reader does not check them), so a stray one is reported by this scan itself.
#include "oxml/field/story_elements.h"
#include "oxml/common/namespaces.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/fnv1a.h"
#include "core/parse_int.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// Finds story elements in one pass, deciding for each tag from its own name and the stack entry of
// its parent. A container becomes a span when its end tag is reached, so the spans first gather in
// closing order. They are then sorted by start offset, and ordinals and hashes are filled in last
// because the ordinals depend on that order.
constexpr std::string_view kVml = "urn:schemas-microsoft-com:vml";

struct Open {
  std::string_view local;
  uint64_t start = 0;
  bool word = false;
  bool vml = false;
  bool drawing = false;  // wordprocessingDrawing
  bool opaque = false;
  uint8_t kind = kNoStory;
};

// Compares local names alone, so the caller must first have checked that the element is in the
// Word namespace.
uint8_t container_kind(std::string_view local) {
  static constexpr std::array<std::pair<std::string_view, uint8_t>, 8> kContainers = {{
      {"body", kStoryBody},
      {"tc", kStoryTableCell},
      {"hdr", kStoryHeader},
      {"ftr", kStoryFooter},
      {"footnote", kStoryFootnote},
      {"endnote", kStoryEndnote},
      {"comment", kStoryComment},
      {"txbxContent", kStoryTextBox},
  }};
  for (const auto& [name, kind] : kContainers)
    if (name == local) return kind;
  return kNoStory;
}

// A footnote or endnote with a positive Word id that is no separator or continuation.
bool regular_note(const xml::NsReader& reader, const xml::Event& tag) {
  std::optional<int64_t> id;
  std::string type;
  xml::Attributes attrs(tag, /*check_duplicates=*/false);
  for (;;) {
    auto a = attrs.next();
    // A malformed attribute ends the loop like the end of the list does, and the note is judged by
    // what was read so far.
    if (!a || !a->has_value()) break;
    const xml::Attribute& attr = **a;
    if (attr.name.find(':') == std::string_view::npos ||
        !reader.resolve_attribute(attr.name).ns.is(kWordMainNamespace))
      continue;
    auto value = xml::unescape(attr.value);
    if (!value) continue;
    if (xml::local_name(attr.name) == "id" && !id) {
      auto parsed = parse_int<int64_t>(*value);
      // An id that does not parse counts as 0, the same as a missing one, and makes the note not
      // regular. An id of 2 without a type passes; an id of -1 fails whatever its type.
      id = parsed ? *parsed : 0;
    }
    if (xml::local_name(attr.name) == "type" && type.empty()) type = *value;
  }
  return id.value_or(0) > 0 && type != "separator" && type != "continuationSeparator" && type != "continuationNotice";
}

}  // namespace

Result<std::vector<StoryElementSpan>, xml::OxmlError> scan_story_xml_elements(std::string_view xml,
                                                                            uint8_t requested_kind) {
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::NsReader reader(xml, settings);
  std::vector<Open> stack;
  std::vector<StoryElementSpan> spans;
  // Cells and text boxes are kept whatever kind is requested. Another container becomes kNoStory
  // but not opaque, so the search goes on through it without the limits that apply to a story's
  // children.
  const auto kept_kind = [&](uint8_t kind) {
    return kind == requested_kind || kind == kStoryTableCell || kind == kStoryTextBox ? kind : kNoStory;
  };
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(detail::invalid_value("story XML scan failed: " + next.error().to_string()));
    const xml::Event& ev = *next;
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (stack.empty()) return Err(detail::invalid_value("story XML contains an unmatched closing element"));
      const Open top = stack.back();
      stack.pop_back();
      if (top.kind != kNoStory) spans.push_back(StoryElementSpan{0, top.start, ev.end, 0, top.kind});
      continue;
    }
    if (!ev.is_tag()) continue;
    const xml::ResolvedName n = reader.resolve_element(ev.name);
    Open e;
    e.local = n.local;
    e.start = ev.begin;
    e.word = n.ns.is(kWordMainNamespace);
    e.vml = n.ns.is(kVml);
    e.drawing = n.ns.is(kWordprocessingDrawingNamespace);
    const Open* parent = stack.empty() ? nullptr : &stack.back();
    const bool in_story = parent != nullptr && parent->kind != kNoStory;
    // Opacity is inherited from the parent, so one hidden element hides its whole subtree.
    bool opaque = parent != nullptr && parent->opaque;
    if (parent != nullptr && parent->word) {
      if ((parent->local == "pict" || parent->local == "object") && e.vml) opaque = true;
      if (parent->local == "drawing" && e.drawing && (e.local == "anchor" || e.local == "inline")) opaque = true;
    }
    uint8_t kind = kNoStory;
    if (!opaque) {
      // The limit applies to direct children of a kept story. Below a paragraph or table the
      // parent is no story, so a w:tc is still reached through w:tbl and w:tr.
      if (in_story) {
        opaque = !(e.word && (e.local == "p" || e.local == "tbl" || e.local == "sdt"));
      } else if (e.word) {
        kind = container_kind(e.local);
        if ((kind == kStoryFootnote || kind == kStoryEndnote) && !regular_note(reader, ev)) {
          opaque = true;
          kind = kNoStory;
        }
      }
    }
    e.opaque = opaque;
    e.kind = kept_kind(kind);
    // An empty element has no end event, so it must not go on the stack; its span is complete at
    // once.
    if (ev.is_empty()) {
      if (e.kind != kNoStory) spans.push_back(StoryElementSpan{0, e.start, ev.end, 0, e.kind});
      continue;
    }
    stack.push_back(e);
  }
  // An inner cell closes before the cell around it and so was added first; sorting puts the outer
  // one back in front.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const StoryElementSpan& a, const StoryElementSpan& b) { return a.start < b.start; });
  // One counter for each possible uint8_t value, so indexing by kind stays in bounds. A cell that
  // holds one nested cell and is followed by a sibling gives the ordinals 0, 1 and 2.
  std::array<uint64_t, 256> counters{};
  for (StoryElementSpan& s : spans) {
    s.ordinal = counters[s.kind]++;
    // The hash covers nested stories too, so a change in an inner cell also changes the hash of
    // the cell around it.
    s.hash = fnv1a_64(xml.substr(s.start, s.end - s.start));
  }
  return spans;
}

}  // namespace tavro::oxml
