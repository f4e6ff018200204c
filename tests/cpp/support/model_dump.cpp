/*
 * Turns the records of the document model into one-line text that can be compared or printed.
 * Small functions dump borders, shading, attributes and revisions, and the larger ones nest those
 * results in brackets: a table dumps its rows, a row its cells, a cell its paragraphs and inner
 * tables, a paragraph its runs. Fields collects the `name=value` items and leaves out what is not
 * set, so an absent value and an empty one look different. Retained XML is shown with its recorded
 * position, and lists whose lengths or order do not agree are still printed, with marks for the
 * odd entries. Values are not escaped, so the text cannot be parsed back reliably.
 */
#include "support/model_dump.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/str_cat.h"

namespace tavro::oxml::testing {
namespace {

// `item(i)` for every index below `count`, joined by `separator`.
template <class Item>
std::string joined(size_t count, std::string_view separator, Item item) {
  std::string out;
  // A count of zero gives an empty string, which is what lets Fields::group leave out empty lists.
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.append(separator);
    out += item(i);
  }
  return out;
}

// "position=fragment" per retained fragment (a missing position shows as "?").
template <class Positions, class Show>
std::string positioned(const std::vector<std::string>& fragments, const Positions& positions, Show show) {
  // The fragments set the count, so positions beyond the last fragment are not shown here;
  // dump_retained_children adds those itself.
  return joined(fragments.size(), " | ", [&](size_t i) {
    return str_cat({i < positions.size() ? show(positions[i]) : std::string("?"), "=", fragments[i]});
  });
}

// Builds one dump: `name=value` items separated by one space.
class Fields {
 public:
  // An empty value is still written, as `name=`.
  void add(std::string_view name, std::string_view value) {
    if (!out_.empty()) out_ += ' ';
    out_.append(name);
    out_ += '=';
    out_.append(value);
  }
  // A bracketed item; nothing when `inner` is empty and `always` is false.
  void group(std::string_view name, const std::string& inner, bool always = false) {
    // Callers pass `always` for a record that is present but may have nothing set. It then shows
    // as `borders[]`, while an absent one shows nothing.
    if (inner.empty() && !always) return;
    if (!out_.empty()) out_ += ' ';
    out_.append(name);
    out_ += '[';
    out_ += inner;
    out_ += ']';
  }
  void opt(std::string_view name, const std::optional<std::string>& v) {
    if (v) add(name, *v);
  }
  // Three states stay apart: absent writes nothing, false writes 0 and true writes 1. This
  // overload is chosen before the integer template, although bool is an integral type.
  void opt(std::string_view name, const std::optional<bool>& v) {
    if (v) add(name, *v ? "1" : "0");
  }
  void opt(std::string_view name, const std::optional<Twips>& v) {
    if (v) add(name, std::to_string(v->value));
  }
  // The stored count is printed without conversion to points: a value of 24 shows as 24.
  void opt(std::string_view name, const std::optional<HalfPoint>& v) {
    if (v) add(name, std::to_string(v->value));
  }
  // std::to_string makes even an 8-bit integer print as a number and not as a character.
  template <class Int>
    requires std::is_integral_v<Int>
  void opt(std::string_view name, const std::optional<Int>& v) {
    if (v) add(name, std::to_string(*v));
  }
  void pairs(std::string_view name, const std::vector<std::pair<std::string, std::string>>& list) {
    group(name, joined(list.size(), " ", [&](size_t i) { return str_cat({list[i].first, "=", list[i].second}); }));
  }
  // The reference lives only as long as this object; the dump functions return a copy of it.
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};

// The slot tells which child the attributes belong to, as in `extra@3[a=1]`. An entry with no
// attributes still shows its slot with empty brackets.
std::string dump_modelled_child_attributes(const std::vector<ModelledChildAttributes>& list) {
  return joined(list.size(), " ", [&](size_t i) {
    return str_cat({"extra@", std::to_string(list[i].slot), "[", dump_extra_attributes(list[i].attributes), "]"});
  });
}

std::string dump_borders(const CT_PBdr& b) {
  Fields f;
  // The table holds pointers so that no edge is copied. Its order fixes the order of the dump and
  // has nothing to do with the slot order below.
  const std::pair<std::string_view, const std::optional<CT_BorderEdge>*> edges[] = {
      {"top", &b.top}, {"bottom", &b.bottom}, {"left", &b.left},
      {"right", &b.right}, {"between", &b.between}, {"bar", &b.bar}};
  for (const auto& [name, edge] : edges)
    if (*edge) f.group(name, dump_border_edge(**edge), true);
  f.group("retained", positioned(b.extra_xml, b.extra_xml_positions, [](const PBdrChildPosition& p) {
    // Indexed by the numeric value of the slot, so the order must follow that enum. Slot 2 shows
    // as `bottom`, and a value above 6 shows as "?".
    static constexpr std::string_view kSlots[] = {"top", "left", "bottom", "right", "between", "bar", "end"};
    const auto slot = static_cast<size_t>(p.slot);
    return std::string(slot < std::size(kSlots) ? kSlots[slot] : "?");
  }));
  f.group("attributes", dump_extra_attributes(b.attributes));
  return f.text();
}

std::string dump_tabs(const CT_Tabs& t) {
  Fields f;
  for (const CT_TabStop& s : t.tabs) {
    // Each stop gets its own Fields, so its items end up inside one `tab[...]` group.
    Fields stop;
    stop.add("val", st_tab_jc_token(s.val));
    stop.add("pos", std::to_string(s.pos.value));
    if (s.leader) stop.add("leader", st_tab_leader_token(*s.leader));
    stop.opt("source_occurrence", s.source_occurrence);
    // The tokens are stored beside the enum values, so both are printed and a difference between
    // them can be seen.
    stop.opt("val_token", s.val_token);
    stop.opt("leader_token", s.leader_token);
    stop.group("extra", dump_extra_attributes(s.extra_attributes));
    stop.opt("raw_xml", s.raw_xml);
    f.group("tab", stop.text(), true);
  }
  // The number is the recorded `before_tab` of the fragment, so the place among the tabs can be
  // read although all fragments are listed after them.
  f.group("retained", positioned(t.extra_xml, t.extra_xml_positions,
                                 [](const TabsChildPosition& p) { return std::to_string(p.before_tab); }));
  f.group("attributes", dump_extra_attributes(t.attributes));
  return f.text();
}

// Shows both the XML copy and the value stored with it; a copy without a value shows only `xml=`.
std::string dump_numbering_copy(const NumberingChildCopy& c) {
  Fields f;
  f.add("xml", c.xml);
  f.opt("value", c.value);
  return f.text();
}

std::string position_text(const NumberingPosition& p) {
  // The anchor prints as the number of its enum value, so reordering that enum changes the dumps.
  return str_cat({std::to_string(static_cast<int>(p.anchor)), ":", std::to_string(p.index)});
}

}  // namespace

std::string_view revision_kind_token(RevisionKind k) {
  // There is no default case, so a compiler that warns about unhandled enum values points here
  // when a kind is added. The "?" below covers a value outside the enum.
  switch (k) {
    case RevisionKind::Insertion: return "ins";
    case RevisionKind::Deletion: return "del";
    case RevisionKind::MoveFrom: return "moveFrom";
    case RevisionKind::MoveTo: return "moveTo";
    case RevisionKind::RunPropertyChange: return "rPrChange";
    case RevisionKind::ParagraphPropertyChange: return "pPrChange";
    case RevisionKind::TablePropertyChange: return "tblPrChange";
    case RevisionKind::SectionPropertyChange: return "sectPrChange";
  }
  return "?";
}

std::string dump_extra_attributes(const StartTagAttributes& attributes) {
  // The temporary vector lives until the call has returned, so the span over it stays valid while
  // the text is built.
  return dump_extra_attributes(attributes.to_vector());
}

std::string dump_extra_attributes(std::span<const ExtraAttribute> attributes) {
  return joined(attributes.size(), " ", [&](size_t i) {
    const ExtraAttribute& a = attributes[i];
    // The `(w)` mark keeps apart two attributes that agree in name and value but differ in
    // `is_word`.
    return str_cat({a.name, "=", a.value, a.is_word ? "(w)" : ""});
  });
}

std::string dump_retained_children(const std::vector<std::string>& fragments,
                                   const std::vector<RetainedChildPosition>& positions) {
  std::string out = positioned(fragments, positions, [](const RetainedChildPosition& p) {
    // The form is slot:occurrence with the flag letters after it. Slot 3, occurrence 0 with the
    // live-copy bit set shows as `3:0L=` and the fragment; S marks the superseded-copy bit, and
    // both may appear.
    return str_cat({std::to_string(p.slot), ":", std::to_string(p.occurrence()), p.key & kLiveCopyBit ? "L" : "",
                    p.key & kSupersededCopyBit ? "S" : ""});
  });
  // A position without its fragment would be a fault of its own.
  for (size_t i = fragments.size(); i < positions.size(); ++i) out += str_cat({out.empty() ? "" : " | ", "=?"});
  return out;
}

std::string dump_shading(const CT_Shd& s) {
  Fields f;
  // `val` is printed even when empty, so the dump of a shading record is never an empty string.
  f.add("val", s.val);
  f.opt("color", s.color);
  f.opt("fill", s.fill);
  f.group("extra", dump_extra_attributes(s.extra_attributes));
  return f.text();
}

std::string dump_border_edge(const CT_BorderEdge& e) {
  Fields f;
  // The edge kind is printed from the enum, and `val_token` further down prints the separately
  // stored text when there is one.
  f.add("val", st_border_token(e.val));
  f.opt("sz", e.sz);
  f.opt("space", e.space);
  f.opt("color", e.color);
  f.opt("val_token", e.val_token);
  f.group("extra", dump_extra_attributes(e.extra_attributes));
  return f.text();
}

// A revision reads like `ins#5 by A content=runs nested=2`. Only the kind of the content and the
// number of nested revisions are shown, so two revisions that differ inside those parts can have
// equal dumps.
std::string dump_revision(const CT_Revision& r) {
  std::string out = str_cat({revision_kind_token(r.kind), "#", std::to_string(r.id)});
  if (!r.author.empty()) out += str_cat({" by ", r.author});
  if (r.timestamp) out += str_cat({" at ", *r.timestamp});
  // The kinds of RevisionContent, in its order; a marker (nothing read) is left out.
  static constexpr std::string_view kContent[] = {"marker", "runs", "rPr", "pPr", "tblPr", "sectPr"};
  // Stops the build when a content kind is added without a name here. It checks the count only, so
  // the order of the names must be kept in step by hand.
  static_assert(std::size(kContent) == std::variant_size_v<RevisionContent>);
  // Index 0 is the marker, and the names line up with the variant's indexes: index 2 shows as
  // `rPr`.
  if (r.content.index() != 0) out += str_cat({" content=", kContent[r.content.index()]});
  if (r.content_paragraph) out += " paragraph";
  if (!r.nested_revisions.empty()) out += str_cat({" nested=", std::to_string(r.nested_revisions.size())});
  return out;
}

// A record with nothing set gives an empty string, so callers put the result in brackets of their
// own to show that the record exists. The order of the items is fixed here and does not follow the
// source XML.
std::string dump_run_properties(const CT_RPr& r) {
  Fields f;
  f.opt("style_id", r.style_id);
  f.opt("font_ascii", r.font_ascii);
  f.opt("font_hansi", r.font_hansi);
  f.opt("font_east_asia", r.font_east_asia);
  f.opt("font_cs", r.font_cs);
  f.opt("font_ascii_theme", r.font_ascii_theme);
  f.opt("font_hansi_theme", r.font_hansi_theme);
  f.opt("bold", r.bold);
  f.opt("bold_cs", r.bold_cs);
  f.opt("italic", r.italic);
  f.opt("italic_cs", r.italic_cs);
  // Enum fields go through their token function and so cannot use `opt`; the separately stored
  // token follows near the end as `underline_token`.
  if (r.underline) f.add("underline", st_underline_token(*r.underline));
  f.opt("strike", r.strike);
  f.opt("dstrike", r.dstrike);
  f.opt("sz", r.sz);
  f.opt("sz_cs", r.sz_cs);
  f.opt("color", r.color);
  f.opt("color_theme", r.color_theme);
  if (r.highlight) f.add("highlight", st_highlight_color_token(*r.highlight));
  f.opt("caps", r.caps);
  f.opt("small_caps", r.small_caps);
  f.opt("vert_align", r.vert_align);
  f.opt("spacing", r.spacing);
  f.opt("width_scale", r.width_scale);
  f.opt("kern", r.kern);
  f.opt("position", r.position);
  if (r.shading) f.group("shading", dump_shading(*r.shading), true);
  f.opt("vanish", r.vanish);
  f.opt("rtl", r.rtl);
  f.opt("language", r.language);
  f.opt("language_east_asia", r.language_east_asia);
  f.opt("language_bidi", r.language_bidi);
  f.pairs("language_extra_attributes", r.language_extra_attributes);
  // Revision texts contain spaces, so " | " separates them.
  f.group("revision_markers", joined(r.revision_markers.size(), " | ",
                                     [&](size_t i) { return dump_revision(r.revision_markers[i]); }));
  // Asks for the group even when empty, as for the other optional records, although a revision
  // dump always holds its kind and id.
  if (r.change) f.group("change", dump_revision(*r.change), true);
  f.group("retained", dump_retained_children(r.revision_xml, r.revision_xml_positions));
  f.opt("underline_token", r.underline_token);
  f.opt("highlight_token", r.highlight_token);
  f.group("extra_attributes", dump_modelled_child_attributes(r.extra_attributes));
  f.group("attributes", dump_extra_attributes(r.attributes));
  return f.text();
}

// Works like the run version, and nests run and section properties through their own dump
// functions. With nothing set the result is empty.
std::string dump_paragraph_properties(const CT_PPr& p) {
  Fields f;
  f.opt("style_id", p.style_id);
  if (p.jc) f.add("jc", st_jc_token(*p.jc));
  f.opt("space_before", p.space_before);
  f.opt("space_after", p.space_after);
  f.opt("line_spacing", p.line_spacing);
  f.opt("line_rule", p.line_rule);
  f.opt("before_autospacing", p.before_autospacing);
  f.opt("after_autospacing", p.after_autospacing);
  // `ind_left` and `ind_start` are separate fields, as are `ind_right` and `ind_end`. All four are
  // printed under their own names and none is folded into another.
  f.opt("ind_left", p.ind_left);
  f.opt("ind_right", p.ind_right);
  f.opt("ind_start", p.ind_start);
  f.opt("ind_end", p.ind_end);
  f.opt("ind_first_line", p.ind_first_line);
  f.opt("ind_hanging", p.ind_hanging);
  f.opt("keep_next", p.keep_next);
  f.opt("keep_lines", p.keep_lines);
  f.opt("page_break_before", p.page_break_before);
  f.opt("widow_control", p.widow_control);
  f.opt("suppress_auto_hyphens", p.suppress_auto_hyphens);
  f.opt("bidi", p.bidi);
  f.opt("outline_lvl", p.outline_lvl);
  if (p.borders) f.group("borders", dump_borders(*p.borders), true);
  if (p.tabs) f.group("tabs", dump_tabs(*p.tabs), true);
  if (p.shading) f.group("shading", dump_shading(*p.shading), true);
  if (p.rpr) f.group("rpr", dump_run_properties(*p.rpr), true);
  f.opt("num_ilvl", p.num_ilvl);
  // The number above and this copy are independent, so a level whose value is absent can still
  // show its XML.
  if (p.num_ilvl_raw) f.group("num_ilvl_raw", dump_numbering_copy(*p.num_ilvl_raw), true);
  f.opt("num_id", p.num_id);
  if (p.num_id_raw) f.group("num_id_raw", dump_numbering_copy(*p.num_id_raw), true);
  f.pairs("num_pr_extra_attributes", p.num_pr_extra_attributes);
  f.group("num_pr_extra_xml", joined(p.num_pr_extra_xml.size(), " | ", [&](size_t i) {
    const NumberingExtraFragment& x = p.num_pr_extra_xml[i];
    // The fragment's anchor and index are put into a NumberingPosition so that this list shows
    // places in the same form as the numbering revisions below.
    return str_cat({position_text({x.anchor, x.index}), "=", x.xml});
  }));
  // The nested section dump can itself contain a revision and retained fragments, all inside this
  // one pair of brackets.
  if (p.sect_pr) f.group("sect_pr", dump_section_properties(*p.sect_pr), true);
  if (p.numbering_revision) f.group("numbering_revision", dump_revision(*p.numbering_revision), true);
  f.group("numbering_revision_xml",
          positioned(p.numbering_revision_xml, p.numbering_revision_xml_positions, position_text));
  if (p.numbering_revision_position) f.add("numbering_revision_position", position_text(*p.numbering_revision_position));
  if (p.change) f.group("change", dump_revision(*p.change), true);
  f.group("retained", dump_retained_children(p.revision_xml, p.revision_xml_positions));
  f.opt("jc_token", p.jc_token);
  f.group("extra_attributes", dump_modelled_child_attributes(p.extra_attributes));
  f.group("attributes", dump_extra_attributes(p.attributes));
  return f.text();
}

std::string dump_run(const CT_R& r) {
  std::string out;
  if (r.properties) out += str_cat({"rPr[", dump_run_properties(*r.properties), "];"});
  // Index of the next fragment to print. It only moves forward, so each fragment is printed once.
  size_t next = 0;
  const auto fragment = [&](size_t i) {
    // One stored number carries both the place and a flag: the mask gives the place, and the
    // separate bit adds an H. Place 2 with the bit set shows as `[2H]`.
    const uint64_t at = r.extra_xml_positions[i];
    out += str_cat({"[", std::to_string(at & kRunPositionMask), at & kHorizontalRuleBit ? "H" : "", "]",
                    r.extra_xml[i], ";"});
  };
  // Fragments in place while their positions follow the items; the rest at the end.
  const auto fragments_at = [&](uint64_t pos) {
    // Stops at the first fragment that belongs elsewhere. One that is out of order therefore holds
    // back those after it, and they are all printed after the last item.
    for (; next < r.extra_xml.size() && next < r.extra_xml_positions.size() &&
           (r.extra_xml_positions[next] & kRunPositionMask) == pos;
         ++next)
      fragment(next);
  };
  // Place 0 comes first, the properties take up one place when present, and then each content item
  // takes one. With properties and two items the places run from 0 to 3, without properties from 0
  // to 2. Fragments of place 0 are still printed after the `rPr[...]` text, so their number tells
  // the place.
  uint64_t pos = 0;
  fragments_at(pos);
  if (r.properties) fragments_at(++pos);
  size_t attributes = 0;
  for (size_t k = 0; k < r.content.size(); ++k) {
    const RunContent& c = r.content[k];
    const auto text = [&](std::string_view tag, const CT_Text& t) {
      // A `,p` after the text means that its spaces are to be preserved.
      out += str_cat({tag, "(", t.text, t.preserve_space ? ",p" : "", ")"});
    };
    // The variant holds one alternative, so at most one of these tests writes. An alternative
    // without a test here would show as a bare ";".
    if (const auto* t = std::get_if<RunText>(&c)) text("T", t->value);
    if (const auto* d = std::get_if<RunDeletedText>(&c)) text("D", d->value);
    if (std::holds_alternative<RunTab>(c)) out += "Tab";
    if (std::holds_alternative<Drawing>(c)) out += "Drawing";
    if (const auto* f = std::get_if<Box<Field>>(&c))
      out += str_cat({"Field(", (*f)->instruction.name, "=", (*f)->cached_result, ")"});
    if (const auto* b = std::get_if<RunBreak>(&c))
      out += b->type == BreakType::Page ? "Br(page)" : b->type == BreakType::Column ? "Br(column)" : "Br(line)";
    if (const auto* fn = std::get_if<FootnoteRef>(&c)) out += str_cat({"Fn(", std::to_string(fn->id), ")"});
    if (const auto* en = std::get_if<EndnoteRef>(&c)) out += str_cat({"En(", std::to_string(en->id), ")"});
    if (const auto* cr = std::get_if<CommentReference>(&c))
      out += str_cat({"Cr(", std::to_string(cr->id), ",", std::to_string(cr->raw_before), ")"});
    // The attribute entries are expected in the order of `content_index`. One that does not match
    // waits, with those after it, for the last loop, where it is printed with its index.
    for (; attributes < r.content_attributes.size() && r.content_attributes[attributes].content_index == k;
         ++attributes)
      out += str_cat({"{", dump_extra_attributes(r.content_attributes[attributes].attributes), "}"});
    out += ';';
    fragments_at(++pos);
  }
  // What is left has a position that no item reached in order, or has none. The first kind still
  // shows its recorded number, the second shows `[?]`.
  for (; next < r.extra_xml.size(); ++next) {
    if (next < r.extra_xml_positions.size()) {
      fragment(next);
    } else {
      out += str_cat({"[?]", r.extra_xml[next], ";"});
    }
  }
  for (; attributes < r.content_attributes.size(); ++attributes)
    out += str_cat({"{@", std::to_string(r.content_attributes[attributes].content_index), " ",
                    dump_extra_attributes(r.content_attributes[attributes].attributes), "}"});
  if (!r.extra_attributes.empty()) out += str_cat({"attributes[", dump_extra_attributes(r.extra_attributes), "]"});
  return out;
}

std::string dump_paragraph(const CT_P& p) {
  std::string out;
  if (p.properties) out += str_cat({"pPr[", dump_paragraph_properties(*p.properties), "]"});
  size_t next = 0;
  // Runs one step past the last run, so that fragments standing after it are printed in place.
  // With two runs, a fragment with run index 2 follows the second run.
  for (size_t i = 0; i <= p.runs.size(); ++i) {
    for (; next < p.extra_xml.size() && p.extra_xml[next].run_index == i; ++next)
      out += str_cat({"{", p.extra_xml[next].xml, "}"});
    if (i < p.runs.size()) out += str_cat({"R(", dump_run(p.runs[i]), ")"});
  }
  // These have a run index beyond the end or out of order; the `@` and the number mark them as not
  // printed in place.
  for (; next < p.extra_xml.size(); ++next)
    out += str_cat({"{@", std::to_string(p.extra_xml[next].run_index), ":", p.extra_xml[next].xml, "}"});
  Fields f;
  // Hyperlinks, markers and revisions are listed after the runs and refer to them by index, so a
  // change in the number of runs shows here too.
  for (const HyperlinkSpan& h : p.hyperlinks) {
    Fields link;
    link.opt("rel_id", h.rel_id);
    link.opt("anchor", h.anchor);
    link.opt("tooltip", h.tooltip);
    link.opt("doc_location", h.doc_location);
    // The stored start and end are printed as they are; a link with start 0 and end 2 shows as
    // `runs=0-2`.
    link.add("runs", str_cat({std::to_string(h.run_start), "-", std::to_string(h.run_end)}));
    link.pairs("attributes", h.extra_attributes);
    link.group("retained", joined(h.extra_xml.size(), " | ", [&](size_t i) {
      const HyperlinkFragment& x = h.extra_xml[i];
      // The form is run offset, slash, number of revisions before it. The second number keeps
      // apart fragments that share a run offset.
      return str_cat({std::to_string(x.run_offset), "/", std::to_string(x.revisions_before), "=", x.xml});
    }));
    link.opt("preserved_raw_before", h.preserved_raw_before);
    f.group("hyperlink", link.text(), true);
  }
  for (const CommentRangeMarker& c : p.comment_ranges)
    f.add(c.kind == CommentRangeMarker::Kind::Start ? "commentRangeStart" : "commentRangeEnd",
          str_cat({std::to_string(c.id), "@", std::to_string(c.run_index), ".", std::to_string(c.raw_before),
                   c.has_child_content ? "+content" : ""}));
  for (const BookmarkMarker& b : p.bookmark_markers) {
    Fields mark;
    mark.opt("id", b.id);
    mark.opt("name", b.name);
    // A bookmark stores three run indexes. They are printed separately because they need not be
    // equal.
    mark.add("at", str_cat({std::to_string(b.run_index), ".", std::to_string(b.raw_before)}));
    mark.add("projected", std::to_string(b.projected_run_index));
    mark.add("tracked", std::to_string(b.tracked_run_index));
    if (b.has_child_content) mark.add("child_content", "1");
    // Binding records ("\0p\0uri") show as "xmlns:p".
    mark.group("prefixes", joined(b.word_prefixes.size(), " ", [&](size_t i) {
      const std::string_view entry = b.word_prefixes[i];
      if (!entry.starts_with('\0')) return std::string(entry);
      // The search starts at 1 to pass the leading NUL. For prefix `p` the second NUL is at index
      // 2, so 2 - 1 = 1 character is taken and the URI is left out. Without a second NUL the rest
      // of the record is taken.
      const size_t end = entry.find('\0', 1);
      return str_cat({"xmlns:", entry.substr(1, end == std::string_view::npos ? end : end - 1)});
    }));
    f.group(b.start ? "bookmarkStart" : "bookmarkEnd", mark.text(), true);
  }
  // The form is run index, slash, owner. The flag bit in the owner says that the remaining bits
  // number a hyperlink: run 0 with hyperlink 1 starts with `0/hyperlink1`, while an owner without
  // the bit prints as a plain number.
  for (const ParagraphRevision& r : p.revisions)
    f.group("revision",
            str_cat({std::to_string(r.run_index), "/",
                     r.owner & kHyperlinkRevisionOwner
                         ? str_cat({"hyperlink", std::to_string(r.owner & ~kHyperlinkRevisionOwner)})
                         : std::to_string(r.owner),
                     " ", dump_revision(r.revision)}),
            true);
  f.group("attributes", dump_extra_attributes(p.extra_attributes));
  // The space is written only between two filled halves, so a paragraph with nothing to show gives
  // an empty string. dump_table_cell relies on that.
  if (!f.text().empty()) out += str_cat({out.empty() ? "" : " ", f.text()});
  return out;
}

std::string dump_table_fragments(const std::vector<TablePropertyFragment>& list) {
  return joined(list.size(), " | ", [&](size_t i) {
    return str_cat({std::to_string(list[i].slot), "=", list[i].fragment});
  });
}

std::string dump_table_width(const CT_TblWidth& w) {
  // The number and its type stay together, as in `5000/pct`, because the number means little
  // without the type.
  std::string out = str_cat({std::to_string(w.w), "/", w.width_type});
  if (!w.extra_attributes.empty()) out += str_cat({" extra[", dump_extra_attributes(w.extra_attributes), "]"});
  return out;
}

std::string dump_table_borders(const CT_TblBorders& b) {
  Fields f;
  const std::pair<std::string_view, const std::optional<CT_BorderEdge>*> edges[] = {
      {"top", &b.top}, {"bottom", &b.bottom}, {"left", &b.left},
      {"right", &b.right}, {"inside_h", &b.inside_h}, {"inside_v", &b.inside_v}};
  for (const auto& [name, edge] : edges)
    if (*edge) f.group(name, dump_border_edge(**edge), true);
  f.group("retained", joined(b.extra_xml.size(), " | ", [&](size_t i) { return b.extra_xml[i]; }));
  // The edge keeps the label `left`, and this flag is an item of its own. Two records with the
  // same edge but different flags therefore have different dumps.
  if (b.left_is_start) f.add("left_is_start", "1");
  if (b.right_is_end) f.add("right_is_end", "1");
  f.group("attributes", dump_extra_attributes(b.attributes));
  return f.text();
}

std::string dump_cell_margins(const CT_TblCellMar& m) {
  Fields f;
  // The order must match that of `edge_attributes`, because the loop uses one index for both:
  // index 2 is the left edge in each.
  const std::pair<std::string_view, const std::optional<Twips>*> edges[] = {
      {"top", &m.top}, {"bottom", &m.bottom}, {"left", &m.left}, {"right", &m.right}};
  for (size_t i = 0; i < std::size(edges); ++i) {
    f.opt(edges[i].first, *edges[i].second);
    // Written even when the edge has no value, so attributes on an unread edge are not lost from
    // the dump.
    f.group(str_cat({edges[i].first, "_extra"}), dump_extra_attributes(m.edge_attributes[i]));
  }
  if (m.left_is_start) f.add("left_is_start", "1");
  if (m.right_is_end) f.add("right_is_end", "1");
  f.group("retained", joined(m.extra_xml.size(), " | ", [&](size_t i) { return m.extra_xml[i]; }));
  f.group("attributes", dump_extra_attributes(m.attributes));
  return f.text();
}

std::string dump_table_look(const CT_TblLook& l) {
  Fields f;
  // `val` and the flags are separate fields and are printed as stored, whether or not they agree.
  f.opt("val", l.val);
  f.opt("first_row", l.first_row);
  f.opt("last_row", l.last_row);
  f.opt("first_column", l.first_column);
  f.opt("last_column", l.last_column);
  f.opt("no_h_band", l.no_h_band);
  f.opt("no_v_band", l.no_v_band);
  f.group("extra", dump_extra_attributes(l.extra_attributes));
  return f.text();
}

std::string dump_table_properties(const CT_TblPr& p) {
  Fields f;
  f.opt("style_id", p.style_id);
  // A width always has text, so it is added as a plain item; borders and margins can be empty and
  // need the forced group.
  if (p.width) f.add("width", dump_table_width(*p.width));
  if (p.jc) f.add("jc", st_jc_token(*p.jc));
  if (p.borders) f.group("borders", dump_table_borders(*p.borders), true);
  if (p.cell_margin) f.group("cell_margin", dump_cell_margins(*p.cell_margin), true);
  f.opt("layout", p.layout);
  if (p.indent) f.add("indent", dump_table_width(*p.indent));
  if (p.shading) f.group("shading", dump_shading(*p.shading), true);
  if (p.look) f.group("look", dump_table_look(*p.look), true);
  if (p.change) f.group("change", dump_revision(*p.change), true);
  f.group("revision_xml", joined(p.revision_xml.size(), " | ", [&](size_t i) { return p.revision_xml[i]; }));
  // These fragments carry a slot, while the `revision_xml` above is a plain list shown in its
  // stored order.
  f.group("retained", dump_table_fragments(p.extra_xml));
  f.opt("jc_token", p.jc_token);
  f.group("extra_attributes", dump_modelled_child_attributes(p.extra_attributes));
  f.group("attributes", dump_extra_attributes(p.attributes));
  return f.text();
}

namespace {

std::string anchor_text(const std::optional<CT_SectPrReferenceAnchor>& a) {
  // The dash keeps the pair in a header or footer position readable when one neighbour is absent,
  // as in `H(-,default/rId3#0)`.
  if (!a) return "-";
  return str_cat({hdr_ftr_type_token(a->reference.hdr_ftr_type), "/", a->reference.rel_id, "#",
                  std::to_string(a->source_occurrence)});
}

std::string dump_references(const std::vector<HdrFtrRef>& refs) {
  return joined(refs.size(), " ", [&](size_t i) {
    std::string out = str_cat({hdr_ftr_type_token(refs[i].hdr_ftr_type), "/", refs[i].rel_id});
    // The braces appear only when the reference has extra attributes, so a plain one stays
    // `type/id`.
    if (!refs[i].extra_attributes.empty()) out += str_cat({"{", dump_extra_attributes(refs[i].extra_attributes), "}"});
    return out;
  });
}

std::string dump_columns(const CT_Columns& c) {
  Fields f;
  f.opt("num", c.num);
  f.opt("space", c.space);
  f.opt("equal_width", c.equal_width);
  f.opt("sep", c.sep);
  for (const CT_Column& col : c.columns) {
    Fields one;
    one.opt("width", col.width);
    one.opt("space", col.space);
    one.group("extra", dump_extra_attributes(col.extra_attributes));
    // Forced, so that a column without width or space still counts in the dump.
    f.group("col", one.text(), true);
  }
  f.group("extra", dump_extra_attributes(c.extra_attributes));
  f.group("retained", joined(c.extra_xml.size(), " | ", [&](size_t i) { return c.extra_xml[i]; }));
  return f.text();
}

std::string dump_page_number(const CT_PageNumberType& n) {
  Fields f;
  // `start` and `parsed_start` are both printed, so a value that was changed after reading can be
  // told from the one that was read.
  f.opt("start", n.start);
  f.opt("raw_xml", n.raw_xml);
  f.opt("parsed_start", n.parsed_start);
  f.opt("start_attribute_name", n.start_attribute_name);
  f.opt("start_insertion_prefix", n.start_insertion_prefix);
  f.group("reserved_insertion_prefixes", joined(n.reserved_insertion_prefixes.size(), " ", [&](size_t i) {
    return n.reserved_insertion_prefixes[i];
  }));
  return f.text();
}

}  // namespace

std::string dump_section_retained(const CT_SectPr& s) {
  return positioned(s.extra_xml, s.extra_xml_positions, [](const SectPrChildPosition& p) {
    // A schema position in slot 4, occurrence 1 shows as `S4.1`. The other two kinds are placed by
    // their neighbouring references and are handled below.
    if (const auto* schema = std::get_if<SectPrSchemaPosition>(&p))
      return str_cat({"S", std::to_string(schema->slot), ".", std::to_string(schema->occurrence)});
    const bool header = std::holds_alternative<SectPrHeaderPosition>(p);
    // Both branches build a pair of the same type, so one return serves headers and footers. The
    // pair is a temporary, and binding it to a const reference keeps it alive to the end of the
    // lambda.
    const auto& [preceding, following] =
        header ? std::pair{std::get<SectPrHeaderPosition>(p).preceding, std::get<SectPrHeaderPosition>(p).following}
               : std::pair{std::get<SectPrFooterPosition>(p).preceding, std::get<SectPrFooterPosition>(p).following};
    return str_cat({header ? "H(" : "F(", anchor_text(preceding), ",", anchor_text(following), ")"});
  });
}

std::string dump_section_properties(const CT_SectPr& s) {
  Fields f;
  f.opt("page_width", s.page_width);
  f.opt("page_height", s.page_height);
  // A value that has an enum is printed through its token function; the token stored beside it
  // follows near the end.
  if (s.orientation) f.add("orientation", st_page_orientation_token(*s.orientation));
  f.opt("margin_top", s.margin_top);
  f.opt("margin_right", s.margin_right);
  f.opt("margin_bottom", s.margin_bottom);
  f.opt("margin_left", s.margin_left);
  f.opt("gutter", s.gutter);
  f.opt("header_distance", s.header_distance);
  f.opt("footer_distance", s.footer_distance);
  if (s.section_type) f.add("section_type", st_section_type_token(*s.section_type));
  if (s.columns) f.group("columns", dump_columns(*s.columns), true);
  if (s.page_number) f.group("page_number", dump_page_number(*s.page_number), true);
  f.opt("title_pg", s.title_pg);
  f.group("header_refs", dump_references(s.header_refs));
  f.group("footer_refs", dump_references(s.footer_refs));
  // Shares dump_section_retained, which can also be called alone when only the retained fragments
  // matter.
  f.group("retained", dump_section_retained(s));
  if (s.change) f.group("change", dump_revision(*s.change), true);
  f.opt("orientation_token", s.orientation_token);
  f.opt("section_type_token", s.section_type_token);
  f.group("extra_attributes", dump_modelled_child_attributes(s.extra_attributes));
  f.group("attributes", dump_extra_attributes(s.attributes));
  return f.text();
}

namespace {

// Appends " @<position>:<xml>" per fragment to `parts`.
void add_positioned(const CompactVector<TableFragment>& list, std::vector<std::string>& parts) {
  // The fragments are appended after all other parts, so the number is the only sign of where each
  // one stood.
  for (const TableFragment& f : list) parts.push_back(str_cat({"@", std::to_string(f.position), ":", f.xml}));
}

std::string spaced(const std::vector<std::string>& parts) {
  return joined(parts.size(), " ", [&](size_t i) { return parts[i]; });
}

}  // namespace

std::string dump_row_properties(const CT_TrPr& p) {
  Fields f;
  f.opt("height", p.height);
  f.opt("height_rule", p.height_rule);
  f.opt("header", p.header);
  if (p.jc) f.add("jc", st_jc_token(*p.jc));
  f.opt("grid_before", p.grid_before);
  f.opt("grid_after", p.grid_after);
  f.opt("cant_split", p.cant_split);
  f.opt("cnf_style", p.cnf_style);
  f.group("revision_markers", joined(p.revision_markers.size(), " | ",
                                     [&](size_t i) { return dump_revision(p.revision_markers[i]); }));
  f.group("revision_xml", positioned(p.revision_xml, p.revision_xml_positions,
                                     [](size_t slot) { return std::to_string(slot); }));
  f.group("retained", dump_table_fragments(p.extra_xml));
  f.opt("jc_token", p.jc_token);
  f.group("extra_attributes", dump_modelled_child_attributes(p.extra_attributes));
  f.group("attributes", dump_extra_attributes(p.attributes));
  return f.text();
}

std::string dump_cell_properties(const CT_TcPr& p) {
  Fields f;
  if (p.width) f.add("width", dump_table_width(*p.width));
  f.opt("grid_span", p.grid_span);
  f.opt("h_merge", p.h_merge);
  // Anything but Restart prints as `continue`; an absent merge prints nothing.
  if (p.v_merge) f.add("v_merge", *p.v_merge == ST_Merge::Restart ? "restart" : "continue");
  if (p.borders) f.group("borders", dump_table_borders(*p.borders), true);
  if (p.shading) f.group("shading", dump_shading(*p.shading), true);
  if (p.v_align) f.add("v_align", st_vertical_jc_token(*p.v_align));
  f.opt("no_wrap", p.no_wrap);
  if (p.cell_margin) f.group("cell_margin", dump_cell_margins(*p.cell_margin), true);
  f.opt("text_direction", p.text_direction);
  f.opt("cnf_style", p.cnf_style);
  f.group("retained", dump_table_fragments(p.extra_xml));
  f.opt("v_align_token", p.v_align_token);
  f.group("extra_attributes", dump_modelled_child_attributes(p.extra_attributes));
  f.group("attributes", dump_extra_attributes(p.attributes));
  return f.text();
}

std::string dump_table_cell(const CT_Tc& c) {
  std::vector<std::string> parts;
  if (c.properties) parts.push_back(str_cat({"pr[", dump_cell_properties(*c.properties), "]"}));
  for (const CellItem& item : c.content) {
    if (const auto* p = std::get_if<CT_P>(&item)) {
      const std::string inner = dump_paragraph(*p);
      // An empty paragraph still has to show, so it becomes a bare `p`, and the number of
      // paragraphs in the cell can be read from the dump.
      parts.push_back(inner.empty() ? std::string("p") : str_cat({"p(", inner, ")"}));
    } else if (const auto* t = std::get_if<CT_Tbl>(&item)) {
      // Calls back into the table dump, so tables nested in cells are shown to their full depth.
      parts.push_back(dump_table(*t));
    } else {
      // Only the presence and place of such an item are shown, so a change inside it does not
      // alter the dump.
      parts.emplace_back("sdt");
    }
  }
  add_positioned(c.extra_xml, parts);
  return str_cat({"tc(", spaced(parts), ")"});
}

std::string dump_table_row(const CT_Row& r) {
  std::vector<std::string> parts;
  if (!r.extra_attributes.empty()) parts.push_back(str_cat({"attributes[", dump_extra_attributes(r.extra_attributes), "]"}));
  if (r.properties) parts.push_back(str_cat({"pr[", dump_row_properties(*r.properties), "]"}));
  // The exception is stored as text and printed whole.
  if (r.table_property_exception) parts.push_back(str_cat({"ex=", *r.table_property_exception}));
  for (const CT_Tc& c : r.cells) parts.push_back(dump_table_cell(c));
  add_positioned(r.extra_xml, parts);
  for (const TableContentControl& k : r.content_controls)
    parts.push_back(str_cat({"sdt@", std::to_string(k.index), ".", std::to_string(k.ordinal)}));
  return str_cat({"tr(", spaced(parts), ")"});
}

std::string dump_table(const CT_Tbl& t) {
  std::vector<std::string> parts;
  if (t.properties) parts.push_back(str_cat({"pr[", dump_table_properties(*t.properties), "]"}));
  if (t.grid) {
    // Column widths are joined by commas, as in `grid:1000,2000`. A grid without columns still
    // shows as `grid:`, which keeps it apart from a table without a grid.
    std::string g = str_cat({"grid:", joined(t.grid->columns.size(), ",", [&](size_t i) {
                               return std::to_string(t.grid->columns[i].width);
                             })});
    if (t.grid->grid_change_xml) g += str_cat({" chg=", *t.grid->grid_change_xml});
    for (const std::string& x : t.grid->extra_xml) g += str_cat({" x=", x});
    parts.push_back(std::move(g));
  }
  // Rows are printed in order between the grid and the retained fragments. A table with nothing in
  // it gives `tbl()`.
  for (const CT_Row& r : t.rows) parts.push_back(dump_table_row(r));
  add_positioned(t.extra_xml, parts);
  for (const TableContentControl& k : t.content_controls)
    parts.push_back(str_cat({"sdt@", std::to_string(k.index), ".", std::to_string(k.ordinal)}));
  return str_cat({"tbl(", spaced(parts), ")"});
}

}  // namespace tavro::oxml::testing
