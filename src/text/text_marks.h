// What a piece of text may stand for beyond its characters: a number filled in after
// pagination (DynamicNumber) and the reference mark of a note (NoteReference). Both
// travel from the styled run to the text items of a page.
#ifndef TAVRO_TEXT_TEXT_MARKS_H_
#define TAVRO_TEXT_TEXT_MARKS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavro::text {

// The format switches of the field a number stands for, applied when the number is
// written: the numeric picture (\#) first, then each general format (\*) in order.
// Without a switch that picks a number form the number shows in its page's form.
struct NumberSwitches {
  std::optional<std::string> picture;
  std::vector<std::string> formats;
  friend bool operator==(const NumberSwitches&, const NumberSwitches&) = default;
};

struct CurrentPage {
  NumberSwitches switches;
  friend bool operator==(const CurrentPage&, const CurrentPage&) = default;
};
struct TotalPages {
  NumberSwitches switches;
  friend bool operator==(const TotalPages&, const TotalPages&) = default;
};
// The number of the page on which the page-reference target `key` lies.
struct KeyedPage {
  std::uint64_t key = 0;
  NumberSwitches switches;
  friend bool operator==(const KeyedPage&, const KeyedPage&) = default;
};
// An invisible marker of where a page-reference target lies; removed once its page
// is known.
struct PageReferenceTarget {
  std::uint64_t target = 0;
  friend bool operator==(const PageReferenceTarget&, const PageReferenceTarget&) = default;
};

// std::monostate: the text is final.
using DynamicNumber =
    std::variant<std::monostate, CurrentPage, TotalPages, KeyedPage, PageReferenceTarget>;

struct NoteReference {
  std::uint32_t note_id = 0;
  std::uint8_t endnote = 0;  // 1 for an endnote reference, 0 for a footnote reference
  friend bool operator==(const NoteReference&, const NoteReference&) = default;
};

// The fields of the marks, in one fixed order, through a writer with byte(), count()
// and optional_text(): a packed page and a page's content key both rely on it.
template <class Writer>
void write_number_switches(Writer& w, const NumberSwitches& s) {
  w.optional_text(s.picture);
  w.count(s.formats.size());
  for (const std::string& f : s.formats) w.text(f);
}

template <class Writer>
void write_dynamic_number(Writer& w, const DynamicNumber& number) {
  w.byte(static_cast<std::uint8_t>(number.index()));
  if (const auto* n = std::get_if<CurrentPage>(&number)) {
    write_number_switches(w, n->switches);
  } else if (const auto* t = std::get_if<TotalPages>(&number)) {
    write_number_switches(w, t->switches);
  } else if (const auto* k = std::get_if<KeyedPage>(&number)) {
    w.count(k->key);
    write_number_switches(w, k->switches);
  } else if (const auto* r = std::get_if<PageReferenceTarget>(&number)) {
    w.count(r->target);
  }
}

template <class Writer>
void write_note_reference(Writer& w, const std::optional<NoteReference>& note) {
  w.byte(note ? 1 : 0);
  if (note) {
    w.count(note->note_id);
    w.byte(note->endnote);
  }
}

}  // namespace tavro::text

#endif  // TAVRO_TEXT_TEXT_MARKS_H_
