// Tested by tests/cpp/layout/cache/block_cache_safety_test.cpp.
#include "layout/cache/block_cache_safety.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/utf8.h"
#include "oxml/body/document_part.h"

namespace tavro::layout {
namespace {

// Decides whether a paragraph holds only content that the block cache may deal with, and hashes
// paragraph content into a 64-bit fingerprint. Both public paragraph tests run
// safety_paragraph_is_cache_safe, which refuses whatever it does not recognise; the restart test
// sets a flag that also admits section ends, note references and bookmarks. A bookmark is accepted
// in two stages: a small scanner checks its retained text against the parsed marker, then the
// document reader parses that text again. The results of that second stage sit in a process-wide
// memo behind a mutex, the only state shared between calls.
constexpr std::uint64_t kCacheFnvBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kCacheFnvPrime = 0x100000001b3ULL;

// FNV-1a in 64 bits: each byte is xored in before the multiplication, whose unsigned overflow
// wraps by design. Different inputs can share a hash, so equal states do not prove equal content.
struct CacheFnv {
  std::uint64_t state = kCacheFnvBasis;
  void byte(std::uint8_t b) {
    state ^= b;
    state *= kCacheFnvPrime;
  }
  // Feeds the lowest byte first whatever the byte order of the machine: 258 goes in as 2, 1 and
  // six zeros.
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Mixes in neither a length nor an end mark: "ab" then "c" gives the same state as "a" then
  // "bc". Callers have to separate neighbouring texts themselves.
  void text(std::string_view s) {
    for (char c : s) byte(static_cast<std::uint8_t>(c));
  }
};

// The markup and its positions are tested separately, so a list of positions without markup also
// counts as a change.
bool safety_run_properties_carry_changes(const oxml::CT_RPr& properties) {
  return !properties.revision_markers.empty() || properties.change || !properties.revision_xml.empty() ||
         !properties.revision_xml_positions.empty();
}

// Whether every retained child of the properties is an empty-element w:sectPr: the
// model keeps that form as written and nothing else, so layout reads nothing of it
// (the paragraph ends no section), and a save writes it back as it came.
bool safety_retained_children_are_empty_sections(const oxml::CT_PPr& properties) {
  // The loop reads both lists with one index, so lists of different length are refused first.
  if (properties.revision_xml.size() != properties.revision_xml_positions.size()) return false;
  for (std::size_t i = 0; i < properties.revision_xml.size(); ++i) {
    const oxml::RetainedChildPosition& position = properties.revision_xml_positions[i];
    const std::string_view fragment = properties.revision_xml[i];
    // The size test comes first because front() and substr() need the characters to be there.
    // Ending in "/>" with no second '<' means a single tag: "<w:sectPr/>" passes, while
    // "<w:sectPr></w:sectPr>" fails on its ending and "<a/><b/>" on its second '<'. The element
    // name is not read; the slot stands for it.
    if (position.slot != oxml::kPprSectionSlot || position.key != 0 || fragment.size() < 3 ||
        fragment.front() != '<' || fragment.substr(fragment.size() - 2) != "/>" ||
        fragment.find('<', 1) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// `sections`: a paragraph may end a section, or carry the retained empty form of one.
bool safety_paragraph_properties_block_caching(const oxml::CT_PPr& properties, bool sections) {
  // Retained markup blocks caching unless sections are allowed and every fragment is an empty
  // section element. A modelled `sect_pr` is let through by the same flag below.
  const bool retained = !properties.revision_xml.empty() &&
                        !(sections && safety_retained_children_are_empty_sections(properties));
  return properties.num_id || properties.num_id_raw || (properties.sect_pr && !sections) ||
         properties.numbering_revision ||
         !properties.numbering_revision_xml.empty() || properties.change || retained ||
         (properties.rpr && safety_run_properties_carry_changes(*properties.rpr));
}

// `notes`: a run may hold note references.
bool safety_run_is_cache_safe(const oxml::CT_R& run, bool notes) {
  if (!run.extra_xml.empty() || !run.extra_xml_positions.empty() || !run.alt_drawings.empty()) return false;
  if (run.properties && safety_run_properties_carry_changes(*run.properties)) return false;
  // A list of what is allowed: a content kind not named here, deleted text included, makes the run
  // unsafe, and so does a kind added to the variant later.
  for (const oxml::RunContent& content : run.content) {
    if (std::holds_alternative<oxml::RunText>(content) || std::holds_alternative<oxml::RunTab>(content) ||
        std::holds_alternative<oxml::RunBreak>(content)) {
      continue;
    }
    if (notes && (std::holds_alternative<oxml::FootnoteRef>(content) || std::holds_alternative<oxml::EndnoteRef>(content))) {
      continue;
    }
    return false;
  }
  return true;
}

constexpr std::string_view kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

bool safety_is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view safety_trim(std::string_view text) {
  while (!text.empty() && safety_is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && safety_is_space(text.back())) text.remove_suffix(1);
  return text;
}

// An attribute value with the five predefined entities and character references
// replaced; none when it holds any other reference, or one to no scalar value.
std::optional<std::string> safety_unescape(std::string_view value) {
  // Returns nothing rather than a partly decoded value, so a caller never compares against text
  // with a reference left in it.
  std::string out;
  for (std::size_t at = 0; at < value.size();) {
    if (value[at] != '&') {
      out += value[at++];
      continue;
    }
    // A bare '&' with no ';' after it is malformed, and the whole value is given up.
    const std::size_t end = value.find(';', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = value.substr(at + 1, end - at - 1);
    at = end + 1;
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "quot") {
      out += '"';
    } else if (name.size() >= 2 && name[0] == '#') {
      // Only a lowercase x marks a hexadecimal reference, as XML requires; "&#X41;" fails at the
      // X, which is no decimal digit.
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      // Eight digits bound the value: FFFFFFFF still fits in 32 bits, so the sum below cannot wrap
      // round to a valid code. Longer references are refused even when they only have leading
      // zeros.
      if (digits.empty() || digits.size() > 8) return std::nullopt;
      std::uint32_t code = 0;
      for (char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
          digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
          return std::nullopt;
        }
        // For "&#x41;" the code goes from 0 to 4, then to 4 * 16 + 1 = 65, the letter A.
        code = code * (hex ? 16 : 10) + digit;
      }
      // Surrogates and values above 10FFFF are not scalar values and have no UTF-8 form.
      if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
      append_utf8(out, static_cast<char32_t>(code));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Takes a bare prefix in `qualified`. For "w" only the seven characters "xmlns:w" match; the size
// test comes first, so both substr calls stay within the attribute.
bool safety_prefix_is(std::string_view qualified, std::string_view attribute) {
  return attribute.size() == 6 + qualified.size() && attribute.substr(0, 6) == "xmlns:" &&
         attribute.substr(6) == qualified;
}

// The one marker a bookmark fragment reads back as, alone in a paragraph; none when it
// reads as anything more or less (an error, a run, properties, another fragment).
struct SafetyReadBack {
  bool start = false;
  std::optional<std::int32_t> id;
  // Present for a start marker and absent for an end marker; the comparison in
  // safety_bookmark_fragment_matches relies on that.
  std::optional<std::string> name;
};

std::optional<SafetyReadBack> safety_read_back_uncached(std::string_view text) {
  // The wrapper binds only the prefix `w`, so a fragment with another prefix must declare it
  // itself. Text that closes the paragraph and opens another gives more than one body item and is
  // refused by the size test.
  auto read = oxml::read_document_part(std::string("<w:document xmlns:w=\"") + std::string(kWordMain) +
                                       "\"><w:body><w:p>" + std::string(text) + "</w:p></w:body></w:document>");
  if (!read || read->body.items.size() != 1) return std::nullopt;
  const auto* p = std::get_if<oxml::CT_P>(&read->body.items[0]);
  // The reader must have kept the text as one fragment, byte for byte, with one marker and nothing
  // else in the paragraph. Anything more means the text holds more than a bookmark.
  if (p == nullptr || p->properties || !p->runs.empty() || !p->hyperlinks.empty() || !p->comment_ranges.empty() ||
      !p->content_controls.empty() || !p->revisions.empty() || p->extra_xml.size() != 1 ||
      p->extra_xml[0].run_index != 0 || p->extra_xml[0].xml != text || p->bookmark_markers.size() != 1) {
    return std::nullopt;
  }
  const oxml::BookmarkMarker& marker = p->bookmark_markers[0];
  if (marker.raw_before != 0 || !marker.id) return std::nullopt;
  return SafetyReadBack{marker.start, marker.id, marker.name};
}

// Every pass checks every bookmark of the body again, and reading one back is most of
// the check; the answer depends on the text alone, so it is remembered process-wide,
// within a bound (forgotten whole when full).
constexpr std::size_t kReadBackMemoEntries = 16384;
// 4,194,304 bytes. Whichever bound is met first, entries or bytes, empties the memo.
constexpr std::size_t kReadBackMemoBytes = std::size_t{4} << 20;

// The lock is released while the reader runs, so a slow parse does not hold up other threads. Two
// threads may then parse the same text, which is harmless because the answer depends on the text
// alone.
std::optional<SafetyReadBack> safety_read_back(std::string_view text) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::optional<SafetyReadBack>> memo;
  static std::size_t memo_bytes = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy made under the lock; a reference could be left dangling when another thread
    // clears the memo.
    if (auto found = memo.find(std::string(text)); found != memo.end()) return found->second;
  }
  std::optional<SafetyReadBack> back = safety_read_back_uncached(text);
  std::lock_guard<std::mutex> lock(mutex);
  // An estimate, not a measurement: twice the text plus 64 for the entry, so a text of 100 bytes
  // counts as 264.
  const std::size_t bytes = 2 * text.size() + 64;
  if (memo.size() >= kReadBackMemoEntries || memo_bytes + bytes > kReadBackMemoBytes) {
    memo.clear();
    memo_bytes = 0;
  }
  // Refusals are remembered as well. The bytes are added only if the entry is new, so a text that
  // two threads parsed at once is counted once.
  if (memo.emplace(std::string(text), back).second) memo_bytes += bytes;
  return back;
}

// A retained fragment that is one self-closing bookmark element agreeing with `marker`
// (its start or end, id and name), and that reads back as exactly that marker.
bool safety_bookmark_fragment_matches(const oxml::CT_P& paragraph, std::size_t j) {
  const oxml::ParagraphFragment& fragment = paragraph.extra_xml[j];
  const oxml::BookmarkMarker& marker = paragraph.bookmark_markers[j];
  if (fragment.run_index != marker.run_index) return false;
  std::size_t earlier = 0;
  // Counts the fragments before this one at the same run index, which must equal the marker's
  // `raw_before`. Fragments at run indexes 0, 0, 1 give 0, 1, 0. This ties marker j to fragment j
  // by place as well as by content.
  for (std::size_t k = 0; k < j; ++k) earlier += paragraph.extra_xml[k].run_index == fragment.run_index ? 1 : 0;
  if (earlier != marker.raw_before) return false;
  const std::string_view text = safety_trim(fragment.xml);
  if (text.size() < 2 || text.substr(text.size() - 2) != "/>") return false;
  // Rules out comments, end tags and processing instructions before the name is read.
  if (text[0] != '<' || text.size() < 3 || text[1] == '!' || text[1] == '/' || text[1] == '?') return false;
  std::size_t at = 1;
  while (at < text.size() && !safety_is_space(text[at]) && text[at] != '/' && text[at] != '>') ++at;
  const std::string_view name = text.substr(1, at - 1);
  if (name.empty()) return false;
  SafetyAttributes attributes;
  for (;;) {
    while (at < text.size() && safety_is_space(text[at])) ++at;
    if (at >= text.size()) return false;
    // The first slash outside a value ends the attribute scan; the read-back below answers for the
    // rest of the text.
    if (text[at] == '/') break;
    const std::size_t start = at;
    while (at < text.size() && !safety_is_space(text[at]) && text[at] != '=' && text[at] != '/' && text[at] != '>') ++at;
    const std::string_view attribute = text.substr(start, at - start);
    // The '=' must follow the name directly. XML allows a space there, but such a fragment is
    // simply treated as unsafe.
    if (attribute.empty() || at >= text.size() || text[at] != '=') return false;
    ++at;
    while (at < text.size() && safety_is_space(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
    const char quote = text[at++];
    // Jumps to the matching quote, so slashes, spaces and '>' inside a value do not end the scan.
    const std::size_t close = text.find(quote, at);
    if (close == std::string_view::npos) return false;
    attributes.emplace_back(attribute, text.substr(at, close - at));
    at = close + 1;
  }
  const std::size_t colon = name.rfind(':');
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  if (local != (marker.start ? "bookmarkStart" : "bookmarkEnd")) return false;
  if (!element_prefix_is_word_namespace(name, attributes, false)) return false;
  // Counted by namespace, not by spelling, so an `id` under another prefix bound to the same
  // namespace counts too. A start needs one id and one name, an end one id and no name.
  if (count_word_attributes(attributes, "id") != 1) return false;
  if (count_word_attributes(attributes, "name") != (marker.start ? 1u : 0u)) return false;
  // Left until last because it may run the whole document reader; the cheaper checks above turn
  // away most mismatches of shape without it.
  const std::optional<SafetyReadBack> back = safety_read_back(text);
  if (!back || back->start != marker.start || marker.id != back->id || marker.name != back->name) return false;
  return marker.start == marker.name.has_value();
}

// `sections_and_notes`: the restart's test, which also lets bookmarks by.
bool safety_paragraph_is_cache_safe(const oxml::CT_P& paragraph, bool sections_and_notes) {
  if (!paragraph.hyperlinks.empty() || !paragraph.comment_ranges.empty() || !paragraph.revisions.empty() ||
      !paragraph.equations.empty() || !paragraph.content_controls.empty()) {
    return false;
  }
  if (!paragraph.extra_xml.empty() || !paragraph.bookmark_markers.empty()) {
    // Retained fragments only when every one is a bookmark its marker stands for.
    if (!sections_and_notes || paragraph.extra_xml.size() != paragraph.bookmark_markers.size()) return false;
    // The two lists are equally long here, so each marker has a fragment to answer for it. A
    // paragraph with markers but no fragments has already been refused.
    for (std::size_t j = 0; j < paragraph.extra_xml.size(); ++j) {
      if (!safety_bookmark_fragment_matches(paragraph, j)) return false;
    }
  }
  if (paragraph.properties && safety_paragraph_properties_block_caching(*paragraph.properties, sections_and_notes)) {
    return false;
  }
  for (const oxml::CT_R& run : paragraph.runs) {
    if (!safety_run_is_cache_safe(run, sections_and_notes)) return false;
  }
  return true;
}

}  // namespace

bool element_prefix_is_word_namespace(std::string_view qualified, const SafetyAttributes& attributes,
                                      bool prefixed_only) {
  const std::size_t colon = qualified.rfind(':');
  // Three outcomes: nothing when the element does not declare the prefix itself, otherwise whether
  // the declaration names the Word namespace. A value that cannot be unescaped counts as a
  // declaration of something else, so the fallback to `w` below does not apply to it.
  const auto declared = [&](auto&& is_declaration) -> std::optional<bool> {
    for (const auto& [name, value] : attributes) {
      if (!is_declaration(name)) continue;
      const std::optional<std::string> unescaped = safety_unescape(value);
      return unescaped && *unescaped == kWordMain;
    }
    return std::nullopt;
  };
  if (colon != std::string_view::npos) {
    const std::string_view prefix = qualified.substr(0, colon);
    if (std::optional<bool> own = declared([&](std::string_view name) { return safety_prefix_is(prefix, name); })) {
      return *own;
    }
    return prefix == "w";  // the reader's wrapper binds it
  }
  // Attributes come this way: in XML an attribute without a prefix is in no namespace, and a
  // default declaration does not change that.
  if (prefixed_only) return false;
  // Without an `xmlns` of its own an unprefixed element is refused, since the wrapper declares no
  // default namespace.
  return declared([](std::string_view name) { return name == "xmlns"; }).value_or(false);
}

std::size_t count_word_attributes(const SafetyAttributes& attributes, std::string_view local) {
  std::size_t count = 0;
  for (const auto& attribute : attributes) {
    const std::string_view name = attribute.first;
    const std::size_t colon = name.rfind(':');
    // Skips names without a prefix, and declarations: "xmlns:id" has the local part "id" but only
    // binds a prefix.
    if (colon == std::string_view::npos || name.substr(colon + 1) != local || name.substr(0, colon) == "xmlns") continue;
    count += element_prefix_is_word_namespace(name, attributes, true) ? 1 : 0;
  }
  return count;
}

bool paragraph_is_cache_safe(const oxml::CT_P& paragraph) { return safety_paragraph_is_cache_safe(paragraph, false); }

bool paragraph_is_restart_safe(const oxml::CT_P& paragraph) { return safety_paragraph_is_cache_safe(paragraph, true); }

// Looks at the outcome of layout where the other two tests look at the source paragraph.
bool laid_out_paragraph_is_cache_safe(const LaidOutParagraph& laid) {
  return !laid.numbered && laid.anchored.empty() && !laid.changed;
}

// Covers the order and content of the runs. Of the properties only their presence goes in, so two
// paragraphs that differ just in property values have the same fingerprint.
std::uint64_t paragraph_content_fingerprint(const oxml::CT_P& paragraph) {
  CacheFnv h;
  h.u64(paragraph.runs.size());
  h.byte(paragraph.properties ? 1 : 0);
  for (const oxml::CT_R& run : paragraph.runs) {
    h.byte(run.properties ? 1 : 0);
    h.u64(run.content.size());
    for (const oxml::RunContent& content : run.content) {
      if (const auto* text = std::get_if<oxml::RunText>(&content)) {
        // Each kind of content starts with its own tag, so a tab and an empty text hash
        // differently. The flag byte after the text also separates it from the next item.
        h.byte(0);
        h.text(text->value.text);
        h.byte(text->value.preserve_space ? 1 : 0);
      } else if (const auto* deleted = std::get_if<oxml::RunDeletedText>(&content)) {
        h.byte(1);
        h.text(deleted->value.text);
        h.byte(deleted->value.preserve_space ? 1 : 0);
      } else if (std::holds_alternative<oxml::RunTab>(content)) {
        h.byte(2);
      } else if (const auto* brk = std::get_if<oxml::RunBreak>(&content)) {
        h.byte(3);
        h.byte(static_cast<std::uint8_t>(brk->type));
      } else {
        // All other kinds share one tag and add no detail: swapping a footnote reference for an
        // endnote reference leaves the fingerprint as it was.
        h.byte(4);
      }
    }
  }
  return h.state;
}

}  // namespace tavro::layout
