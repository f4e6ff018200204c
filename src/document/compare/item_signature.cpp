// Tested by tests/cpp/document/compare/item_signature_test.cpp.
//
// One writer serves both families: without options it is the exact family. The bodies
// follow fixed templates of ':'-joined components:
//   paragraph  numbering:runs:hyperlinks:comment ranges:bookmarks:fragments:controls
//   run        items:fragments:positions
//   table      grid:rows:fragments:controls;  row  cells:fragments:controls
//   cell       blocks:fragments;  content control  key:children
// Nesting follows the model, whose readers cap the depth of tables and content
// controls, so the recursion here is bounded by those caps.
#include "document/compare/item_signature.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/overloaded.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "document/compare/comparison_unit.h"
#include "document/compare/detail/signature_text.h"
#include "oxml/body/comparison_writer.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

using detail::render_list;
using detail::render_nested;
using detail::render_number;

// True when no option departs from plain whole-run comparison; run() then writes the exact text
// even though options were given. An ignored story of whatever kind makes it false, so it is not
// the opposite of comparison_uses_units(), which looks for the text box story alone.
bool signature_options_all_default(const ComparisonOptions& o) {
  return o.ignored_stories.empty() && !o.ignore_formatting && !o.ignore_whitespace && !o.ignore_fields &&
         !o.ignore_comments && o.granularity == ComparisonGranularity::WholeRun;
}

// Space, tab, CR and LF only (or nothing): the raw children a control may differ in.
bool signature_raw_is_whitespace(std::string_view xml) {
  // An empty string has no such character either, so it counts as white space and its child is
  // dropped from the signature.
  return xml.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Walks the text by code point, so white space of several bytes is dropped whole and the other
// characters keep their original bytes. For example "a b " becomes "ab", and a text of nothing but
// white space becomes empty, which run() takes as no item at all.
std::string signature_without_white_space(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) {
      // A byte that does not decode is kept as it is and the walk resumes one byte further,
      // wherever the decoder left pos. This guarantees progress, and two texts that differ in such
      // a byte still differ in their signatures.
      pos = start + 1;
      out += text[start];
      continue;
    }
    if (!is_white_space(*c)) out.append(text.substr(start, pos - start));
  }
  return out;
}

// The colon in the second test matters: the default declaration and "xmlns:w" match, while an
// attribute whose name merely begins with those five letters is kept.
bool signature_is_declaration(const std::pair<std::string, std::string>& attribute) {
  return attribute.first == "xmlns" || attribute.first.starts_with("xmlns:");
}

// Bindings reach an element in two ways, as its own declarations and as those inherited from its
// ancestors. Both have to go, or the same equation would still differ by where its prefixes were
// declared.
void signature_drop_scope(oxml::Preservation& p) {
  std::erase_if(p.attributes, signature_is_declaration);
  p.inherited_bindings = {};
}

// An equation as its model reads, whatever namespace scope it was read in: a save
// writes every equation with its own declarations, which the source it came from may
// have left to the part's root, so both are compared without them. The equation is
// written alone in a paragraph, in place of its fragment. None when the writer refuses
// it.
std::optional<std::string> signature_equation_xml(const oxml::ParagraphEquation& equation,
                                                  const oxml::ParagraphFragment& fragment) {
  // The one fragment sits at run 0 and the equation copy points at run 0, fragment 0, so the
  // writer pairs the two just as it would in a full paragraph. The content is copied because the
  // scopes are stripped from it below, and the caller's paragraph must stay as it was.
  oxml::CT_P alone;
  alone.extra_xml.push_back({0, fragment.xml});
  oxml::ParagraphEquation copy{0, 0, equation.content};
  if (auto* inline_math = std::get_if<oxml::CT_OMath>(&copy.content)) {
    signature_drop_scope(inline_math->preservation);
  } else {
    auto& display = std::get<oxml::CT_OMathPara>(copy.content);
    signature_drop_scope(display.preservation);
    // A display equation holds inline equations with scopes of their own, so stripping the outer
    // element alone would leave declarations inside.
    for (oxml::CT_OMath& e : display.equations) signature_drop_scope(e.preservation);
  }
  alone.equations.push_back(std::move(copy));
  std::string out;
  // On refusal the partly written text is given up, and the caller falls back to the fragment's
  // raw XML under a different label.
  if (!oxml::write_paragraph_for_comparison(out, alone)) return std::nullopt;
  return out;
}

// An inline content control's source without the layout between its elements: the
// comparison writer indents the controls it writes, a save keeps the bytes it read, so
// one control may stand in either spelling on the two sides of a comparison. Blank
// text inside an element that holds text (w:t, w:delText, w:instrText, w:delInstrText,
// m:t) is content and stays. The source as it is when it does not read.
std::string signature_control_source(std::string_view xml) {
  // The prefix is cut off before the test, so "w:t" and "m:t" both match through "t", and a source
  // that binds other prefixes is treated alike.
  const auto holds_text = [](std::string_view name) {
    const size_t colon = name.find(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return local == "t" || local == "delText" || local == "instrText" || local == "delInstrText";
  };
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(xml, settings);
  std::string out;
  out.reserve(xml.size());
  bool in_text = false;
  for (;;) {
    auto ev = reader.next();
    // A source that stops reading part way is returned whole, never as the shortened text gathered
    // so far, so two unreadable sources are equal only byte for byte.
    if (!ev) return std::string(xml);
    if (ev->is_eof()) break;
    // Blank text is dropped unless the nearest tag before it opened a text element. A w:p holding
    // a line break, then a w:t with one space, then another line break, keeps just the space
    // inside w:t.
    if (!in_text && xml::is_blank_text(*ev)) continue;
    // Events are copied by their byte range in the source, so attribute order, quoting and
    // entities stay as spelled; layout between elements is the sole difference removed.
    out.append(xml.substr(ev->begin, ev->end - ev->begin));
    if (ev->is_start()) {
      // One flag is enough in place of a stack: a start tag sets it anew and an end tag clears it,
      // so blank text after a nested element's end counts as layout again.
      in_text = holds_text(ev->name);
    } else if (ev->is_end()) {
      in_text = false;
    }
  }
  return out;
}

// The paragraph's retained fragments; an equation among them by its model, an inline
// content control by its source without layout.
void signature_paragraph_fragments(std::string& out, const oxml::CT_P& p) {
  // run and k give each fragment its place: k counts the fragments already seen at the same run
  // index and starts over when that index changes. Fragments of one run index must therefore stand
  // together in extra_xml, or the equations and controls would be matched to the wrong ones.
  size_t run = 0;
  size_t k = 0;
  render_list(out, p.extra_xml, [&](std::string& o, const oxml::ParagraphFragment& f) {
    if (f.run_index != run) {
      run = f.run_index;
      k = 0;
    }
    const oxml::ParagraphEquation* equation = nullptr;
    for (const oxml::ParagraphEquation& e : p.equations) {
      if (e.run_index == run && e.fragment_index == k) equation = &e;
    }
    ++k;
    std::optional<std::string> canonical;
    if (equation) canonical = signature_equation_xml(*equation, f);
    for (const oxml::ParagraphContentControl& c : p.content_controls) {
      // k has already moved past this fragment, so its own index is k - 1, and a control with
      // raw_before 0 matches the first fragment at its run index, where k is 1. An equation found
      // at the same place takes precedence.
      if (!equation && c.run_index == run && c.raw_before + 1 == k) {
        o += "ParagraphFragment { run_index: ";
        render_number(o, f.run_index);
        o += ", control: ";
        detail::render_quoted(o, signature_control_source(f.xml));
        o += " }";
        return;
      }
    }
    o += "ParagraphFragment { run_index: ";
    render_number(o, f.run_index);
    // The label tells which form follows, so an equation written from its model never equals one
    // that fell back to raw XML, even if the quoted text were the same.
    o += canonical ? ", equation: " : ", xml: ";
    detail::render_quoted(o, canonical ? *canonical : f.xml);
    o += " }";
  });
}

// Appends signatures to a caller's string. Containers build each child in a string of its own and
// nest the finished text; body() carries the recursion from a variant's current type back to the
// matching public method. It has no state but the options pointer, so one writer can serve many
// items.
class SignatureWriter {
 public:
  // Without options: the exact family.
  explicit SignatureWriter(const ComparisonOptions* options) : options_(options) {}

  void paragraph(std::string& out, const oxml::CT_P& p) const {
    // Numbering key.
    const oxml::CT_PPr* pr = p.properties ? &*p.properties : nullptr;
    // With formatting ignored, a numbered and a plain paragraph both give "None" here. Otherwise
    // either number alone is enough for the "Some" form, and the absent one is written as an
    // absent value inside it.
    if ((options_ && options_->ignore_formatting) || !pr || (!pr->num_id && !pr->num_ilvl)) {
      out += "None";
    } else {
      out += "Some((";
      detail::render_optional_number(out, pr->num_id);
      out += ", ";
      detail::render_optional_number(out, pr->num_ilvl);
      out += "))";
    }
    out += ':';

    const std::span<const oxml::CT_R> runs(p.runs.data(), p.runs.size());
    // Filled when there are options and left empty otherwise, so unit_position may be called only
    // with options set; on an empty vector size() - 1 would wrap round and the clamp would not
    // hold. Positions past the end take the last entry, which lets an end position name the place
    // after the last run.
    std::vector<size_t> unit_positions;  // option-aware: projected unit index per run position
    if (options_) unit_positions = projected_unit_indexes(runs, *options_);
    const auto unit_position = [&unit_positions](size_t run_position) {
      return unit_positions[std::min(run_position, unit_positions.size() - 1)];
    };

    // Runs.
    out += '[';
    bool first = true;
    const auto item = [&out, &first](std::string_view signature) {
      if (!first) out += ", ";
      first = false;
      render_nested(out, signature);
    };
    // Units are built from all the runs of the paragraph together, and those that do not survive
    // the options leave no trace, not even an empty entry. Two paragraphs can then match although
    // one has an extra run that the options ignore.
    if (options_ && comparison_uses_units(*options_)) {
      for (const ComparisonUnit& unit : build_comparison_units(runs, *options_)) {
        if (comparison_unit_survives(unit)) item(unit_signature(unit));
      }
    } else {
      for (const oxml::CT_R& r : p.runs) {
        const std::string signature = run(r);
        // A run whose content the options removed yields an empty string and is left out. The
        // exact family keeps an entry for each run, so the number of runs counts there.
        if (options_ && signature.empty()) continue;
        item(signature);
      }
    }
    out += "]:";

    // Hyperlinks.
    if (options_) {
      // Link ends are given in projected units, not run positions, so they stay comparable when
      // the options drop or split runs.
      render_list(out, p.hyperlinks, [&unit_positions](std::string& o, const oxml::HyperlinkSpan& span) {
        o += hyperlink_unit_signature(span, unit_positions);
      });
    } else {
      render_list(out, p.hyperlinks,
                  [](std::string& o, const oxml::HyperlinkSpan& span) { detail::render_hyperlink_span(o, span); });
    }
    out += ':';

    // Comment ranges.
    if (!options_) {
      detail::render_comment_ranges(out, p.comment_ranges);
    } else if (options_->ignore_comments) {
      // Leaving the ranges out still fills the component, which keeps the number of ':' separators
      // the same whatever the options are.
      out += "None";
    } else {
      out += "Some(";
      detail::render_comment_ranges(out, p.comment_ranges);
      out += ')';
    }
    out += ':';
    detail::render_bookmark_markers(out, p.bookmark_markers);
    out += ':';
    // Options do not reach the bookmarks and fragments: both families write them alike, and the
    // fragments keep their raw run index. Even the exact family therefore compares equations by
    // model and inline controls without layout.
    signature_paragraph_fragments(out, p);
    out += ':';

    // Inline content controls.
    render_list(out, p.content_controls, [this, &unit_position](std::string& o, const oxml::ParagraphContentControl& c) {
      o += '(';
      // The exact family must take the raw index, because the projected positions do not exist
      // without options.
      render_number(o, options_ ? unit_position(c.run_index) : c.run_index);
      o += ", ";
      render_number(o, c.raw_before);
      o += ", ";
      std::string nested;
      content_control(nested, *c.control);
      render_nested(o, nested);
      o += ')';
    });
  }

  // Returns an empty string when the options leave nothing of the run, which paragraph() reads as
  // "skip this run". Default options give the same text as the exact family.
  std::string run(const oxml::CT_R& r) const {
    std::string out;
    if (!options_ || signature_options_all_default(*options_)) {
      detail::render_exact_run_signature(out, r.content, r.extra_xml, r.extra_xml_positions);
      return out;
    }
    out += '[';
    bool any = false;
    // Writes the separator before each item but the first and records that something was written,
    // so an item that is skipped must be skipped before this is called.
    const auto text = [&out, &any](const auto& write) {
      if (any) out += ", ";
      any = true;
      write();
    };
    for (const oxml::RunContent& item : r.content) {
      if (std::holds_alternative<oxml::CommentReference>(item) && options_->ignore_comments) continue;
      // A field is reduced to a fixed word, so its code and result do not show in this form of the
      // signature. The two words differ, but both sides of a comparison share one set of options
      // and get the same one.
      if (std::holds_alternative<Box<oxml::Field>>(item)) {
        text([&out, this] { out += options_->ignore_fields ? "ignored:field" : "field-owner"; });
        continue;
      }
      const oxml::CT_Text* t = nullptr;
      if (const auto* run_text = std::get_if<oxml::RunText>(&item)) t = &run_text->value;
      if (const auto* deleted = std::get_if<oxml::RunDeletedText>(&item)) t = &deleted->value;
      // Normal and deleted text are both written as "text:" here, so they match when their
      // remaining characters do. Text that was all white space is skipped without a separator, as
      // if the item were not there.
      if (t && options_->ignore_whitespace) {
        const std::string remaining = signature_without_white_space(t->text);
        if (remaining.empty()) continue;
        text([&out, &remaining] {
          out += "text:";
          detail::render_quoted(out, remaining);
        });
        continue;
      }
      text([&out, &item] { detail::render_run_content(out, item); });
    }
    // Retained raw XML keeps a run alive even when all its items were skipped; it is then written
    // with an empty item list.
    if (!any && r.extra_xml.empty()) return std::string();
    out += "]:";
    detail::render_text_list(out, r.extra_xml);
    out += ':';
    detail::render_position_list(out, r.extra_xml_positions);
    return out;
  }

  void table(std::string& out, const oxml::CT_Tbl& t) const {
    detail::render_table_grid(out, t.grid);
    out += ':';
    render_list(out, t.rows, [this](std::string& o, const oxml::CT_Row& r) {
      std::string nested;
      row(nested, r);
      render_nested(o, nested);
    });
    out += ':';
    detail::render_table_fragments(out, t.extra_xml);
    out += ':';
    // Rows inside row-level content controls are not in the row list above; they enter the
    // signature here, through the control that holds them.
    table_controls(out, t.content_controls);
  }

  void row(std::string& out, const oxml::CT_Row& r) const {
    render_list(out, r.cells, [this](std::string& o, const oxml::CT_Tc& c) {
      std::string nested;
      cell(nested, c);
      render_nested(o, nested);
    });
    out += ':';
    detail::render_table_fragments(out, r.extra_xml);
    out += ':';
    table_controls(out, r.content_controls);
  }

  void cell(std::string& out, const oxml::CT_Tc& c) const {
    render_list(out, c.content, [this](std::string& o, const oxml::CellItem& item) {
      std::string nested;
      // Blocks in a cell are written without a kind prefix, unlike the children of a content
      // control under options.
      std::visit([this, &nested](const auto& value) { this->body(nested, value); }, item);
      render_nested(o, nested);
    });
    out += ':';
    detail::render_table_fragments(out, c.extra_xml);
  }

  void content_control(std::string& out, const oxml::CT_Sdt& s) const {
    detail::render_content_control_key(out, s.properties);
    out += ":[";
    bool first = true;
    const auto child = [&out, &first](std::string_view signature) {
      if (!first) out += ", ";
      first = false;
      render_nested(out, signature);
    };
    const bool units = options_ && comparison_uses_units(*options_);
    for (const oxml::ControlContent& item : s.content) {
      if (!options_) {
        // White space between children gives no signature and so no entry, which makes an indented
        // control equal to an unindented one even in the exact family.
        if (std::optional<std::string> signature = exact_control_item(item)) child(*signature);
        continue;
      }
      if (const auto* raw = std::get_if<oxml::RawXml>(&item); raw && signature_raw_is_whitespace(raw->xml)) continue;
      if (const auto* r = std::get_if<oxml::CT_R>(&item); r && units) {
        // Each run is cut into units on its own, so a unit here never spans two runs, whereas
        // paragraph() passes its whole run list. The "u:" is the prefix that prefix_of() gives a
        // run, so units and whole runs carry the same mark.
        for (const ComparisonUnit& unit : build_comparison_units(std::span(r, 1), *options_)) {
          if (comparison_unit_survives(unit)) child("u:" + unit_signature(unit));
        }
        continue;
      }
      child(prefixed(item));
    }
    out += ']';
  }

  // An item of a content control or a block item with its kind prefix.
  template <class Variant>
  std::string prefixed(const Variant& item) const {
    std::string out;
    std::visit([this, &out](const auto& value) { this->prefixed_value(out, value); }, item);
    return out;
  }

  // An item of a content control without prefix (exact family).
  std::optional<std::string> exact_control_item(const oxml::ControlContent& item) const {
    if (const auto* raw = std::get_if<oxml::RawXml>(&item)) {
      // No value means that the child is to be skipped, which differs from a child whose signature
      // happens to be short or empty.
      if (signature_raw_is_whitespace(raw->xml)) return std::nullopt;
      std::string out;
      detail::render_byte_list(out, raw->xml);
      return out;
    }
    std::string out;
    std::visit([this, &out](const auto& value) { this->body(out, value); }, item);
    return out;
  }

 private:
  // Overloads for std::visit: a type added to one of the visited variants needs a body() here, and
  // a prefix_of() too if it can reach prefixed(), or the build fails. A boxed control is opened
  // first, so it reads the same as one held directly.
  void body(std::string& out, const oxml::CT_P& p) const { paragraph(out, p); }
  void body(std::string& out, const oxml::CT_Tbl& t) const { table(out, t); }
  void body(std::string& out, const oxml::CT_Row& r) const { row(out, r); }
  void body(std::string& out, const oxml::CT_Tc& c) const { cell(out, c); }
  void body(std::string& out, const oxml::CT_R& r) const { out += run(r); }
  void body(std::string& out, const oxml::CT_Sdt& s) const { content_control(out, s); }
  void body(std::string& out, const Box<oxml::CT_Sdt>& s) const { content_control(out, *s); }
  void body(std::string& out, const oxml::RawXml& raw) const { detail::render_byte_list(out, raw.xml); }

  // The prefix keeps items of different kinds apart even where their bodies would read alike. Both
  // ways of holding a content control give "s:", so storage does not affect the result.
  static std::string_view prefix_of(const oxml::CT_P&) { return "p:"; }
  static std::string_view prefix_of(const oxml::CT_Tbl&) { return "t:"; }
  static std::string_view prefix_of(const oxml::CT_Row&) { return "r:"; }
  static std::string_view prefix_of(const oxml::CT_Tc&) { return "c:"; }
  static std::string_view prefix_of(const oxml::CT_R&) { return "u:"; }
  static std::string_view prefix_of(const oxml::CT_Sdt&) { return "s:"; }
  static std::string_view prefix_of(const Box<oxml::CT_Sdt>&) { return "s:"; }
  static std::string_view prefix_of(const oxml::RawXml&) { return "x:"; }

  template <class T>
  void prefixed_value(std::string& out, const T& value) const {
    out += prefix_of(value);
    body(out, value);
  }

  // Shared by tables (controls around rows) and rows (controls around cells). Index and ordinal
  // are written with each control, so the same control at another place gives another signature.
  void table_controls(std::string& out, const CompactVector<oxml::TableContentControl>& controls) const {
    render_list(out, controls, [this](std::string& o, const oxml::TableContentControl& c) {
      o += '(';
      render_number(o, c.index);
      o += ", ";
      render_number(o, c.ordinal);
      o += ", ";
      std::string nested;
      content_control(nested, *c.control);
      render_nested(o, nested);
      o += ')';
    });
  }

  // Not owned; null selects the exact family. The options must outlive the writer, which holds for
  // the temporaries made by the functions below.
  const ComparisonOptions* options_;
};

// Runs one writer method on a fresh string. The result has no kind prefix, so it must not be
// compared with the text of item_signature() for the same value.
template <class T, class Write>
std::string signature_body(const ComparisonOptions* options, const T& value, Write write) {
  std::string out;
  write(SignatureWriter(options), out, value);
  return out;
}

}  // namespace

bool bookmark_markers_equivalent(std::span<const oxml::BookmarkMarker> a, std::span<const oxml::BookmarkMarker> b) {
  const auto same = [](const oxml::BookmarkMarker& x, const oxml::BookmarkMarker& y) {
    return x.start == y.start && x.id == y.id && x.name == y.name && x.run_index == y.run_index &&
           x.raw_before == y.raw_before && x.projected_run_index == y.projected_run_index &&
           x.tracked_run_index == y.tracked_run_index && x.has_child_content == y.has_child_content;
  };
  // Both ends are passed for each list, so lists of different length are unequal rather than read
  // past the shorter one. Order counts: the same markers in another order are not equivalent.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

bool paragraph_fragments_equivalent(const oxml::CT_P& a, const oxml::CT_P& b) {
  // Identical lists settle the question without building either text. Lists that differ may still
  // match below, where an equation's namespace declarations and a control's indentation no longer
  // count.
  if (a.extra_xml == b.extra_xml) return true;
  std::string x;
  std::string y;
  signature_paragraph_fragments(x, a);
  signature_paragraph_fragments(y, b);
  return x == y;
}

// Expects at least one entry in unit_positions, since positions past the end are clamped to the
// last one. With entries 0, 1, 1, 2, a link over runs 1 to 3 is written with start 1 and end 2.
std::string hyperlink_unit_signature(const oxml::HyperlinkSpan& span, std::span<const size_t> unit_positions) {
  const auto unit_position = [&unit_positions](size_t run_position) {
    return unit_positions[std::min(run_position, unit_positions.size() - 1)];
  };
  std::string o;
  const size_t start = unit_position(span.run_start);
  o += '(';
  detail::render_optional_text(o, span.rel_id);
  o += ", ";
  detail::render_optional_text(o, span.anchor);
  o += ", ";
  detail::render_optional_text(o, span.tooltip);
  o += ", ";
  detail::render_optional_text(o, span.doc_location);
  o += ", ";
  detail::render_hyperlink_attributes(o, span.extra_attributes);
  o += ", ";
  render_list(o, span.extra_xml, [&](std::string& f, const oxml::HyperlinkFragment& fragment) {
    size_t at = 0;
    // A sum too large for size_t becomes the largest value and is then clamped to the last entry;
    // a wrapped sum would instead point at some early run.
    if (__builtin_add_overflow(span.run_start, fragment.run_offset, &at)) at = SIZE_MAX;
    const size_t projected = unit_position(at);
    f += '(';
    // The fragment's offset is written relative to the link's start, in units. With entries 0, 1,
    // 1, 2, run start 1 and offset 2 give position 3, unit 2, and so 1. The test avoids unsigned
    // wrap-round when the projected place lies before the start.
    render_number(f, projected > start ? projected - start : 0);
    f += ", ";
    render_number(f, fragment.revisions_before);
    f += ", ";
    detail::render_quoted(f, fragment.xml);
    f += ')';
  });
  o += ", ";
  detail::render_optional(o, span.preserved_raw_before, [](std::string& v, size_t n) { render_number(v, n); });
  o += ", ";
  render_number(o, start);
  o += ", ";
  render_number(o, unit_position(span.run_end));
  o += ')';
  return o;
}

// Tells whether runs must be cut into units. Ignoring a story other than text boxes does not ask
// for it, so with that option alone paragraph() still writes whole runs, though in the bracketed
// form of run().
bool comparison_uses_units(const ComparisonOptions& options) {
  return options.ignore_formatting || options.ignore_whitespace || options.ignore_fields || options.ignore_comments ||
         options.granularity != ComparisonGranularity::WholeRun ||
         std::find(options.ignored_stories.begin(), options.ignored_stories.end(), ComparisonStoryKind::TextBox) !=
             options.ignored_stories.end();
}

// The kind prefix is included, so a paragraph here gives "p:" followed by what
// paragraph_signature() returns for it.
std::string item_signature(const oxml::BodyItem& item, const ComparisonOptions& options) {
  return SignatureWriter(&options).prefixed(item);
}
std::string exact_item_signature(const oxml::BodyItem& item) { return SignatureWriter(nullptr).prefixed(item); }

std::string control_content_signature(const oxml::ControlContent& item, const ComparisonOptions& options) {
  return SignatureWriter(&options).prefixed(item);
}
// Differs from the version with options in two ways: it has no kind prefix, and it gives no value
// for raw children that are only white space.
std::optional<std::string> exact_control_content_signature(const oxml::ControlContent& item) {
  return SignatureWriter(nullptr).exact_control_item(item);
}

std::string paragraph_signature(const oxml::CT_P& paragraph, const ComparisonOptions& options) {
  return signature_body(&options, paragraph,
                        [](const SignatureWriter& w, std::string& o, const oxml::CT_P& p) { w.paragraph(o, p); });
}
std::string table_signature(const oxml::CT_Tbl& table, const ComparisonOptions& options) {
  return signature_body(&options, table,
                        [](const SignatureWriter& w, std::string& o, const oxml::CT_Tbl& t) { w.table(o, t); });
}
std::string row_signature(const oxml::CT_Row& row, const ComparisonOptions& options) {
  return signature_body(&options, row, [](const SignatureWriter& w, std::string& o, const oxml::CT_Row& r) { w.row(o, r); });
}
std::string cell_signature(const oxml::CT_Tc& cell, const ComparisonOptions& options) {
  return signature_body(&options, cell, [](const SignatureWriter& w, std::string& o, const oxml::CT_Tc& c) { w.cell(o, c); });
}
std::string content_control_signature(const oxml::CT_Sdt& control, const ComparisonOptions& options) {
  return signature_body(&options, control, [](const SignatureWriter& w, std::string& o, const oxml::CT_Sdt& s) {
    w.content_control(o, s);
  });
}
// May be empty when the options remove all the run's content; callers should take that as a run
// with nothing to compare.
std::string run_signature(const oxml::CT_R& run, const ComparisonOptions& options) {
  return SignatureWriter(&options).run(run);
}

// Run positions in links and controls are the raw ones here, so splitting one run into two changes
// the result even if the text reads the same.
std::string exact_paragraph_signature(const oxml::CT_P& paragraph) {
  return signature_body(nullptr, paragraph,
                        [](const SignatureWriter& w, std::string& o, const oxml::CT_P& p) { w.paragraph(o, p); });
}
std::string exact_table_signature(const oxml::CT_Tbl& table) {
  return signature_body(nullptr, table,
                        [](const SignatureWriter& w, std::string& o, const oxml::CT_Tbl& t) { w.table(o, t); });
}
std::string exact_row_signature(const oxml::CT_Row& row) {
  return signature_body(nullptr, row, [](const SignatureWriter& w, std::string& o, const oxml::CT_Row& r) { w.row(o, r); });
}
std::string exact_cell_signature(const oxml::CT_Tc& cell) {
  return signature_body(nullptr, cell, [](const SignatureWriter& w, std::string& o, const oxml::CT_Tc& c) { w.cell(o, c); });
}
std::string exact_content_control_signature(const oxml::CT_Sdt& control) {
  return signature_body(nullptr, control, [](const SignatureWriter& w, std::string& o, const oxml::CT_Sdt& s) {
    w.content_control(o, s);
  });
}
std::string exact_run_signature(const oxml::CT_R& run) { return SignatureWriter(nullptr).run(run); }

}  // namespace tavro::document
