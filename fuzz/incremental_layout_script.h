// Random edit scripts over generated documents for the output engine's reuse: the
// script bytes pick a document (paragraphs of several kinds and lengths, headings that
// keep with the next, page breaks, a field now and then, tables in some documents; in
// others section breaks of every start kind with page-number starts and first-page
// headers, footnote and endnote references, bookmarks; a header, with a watermark in
// some, and a footer with a page number or plain text) and then edits (text, run bold
// and colour, alignment, keep-with-next and page-break-before, inserted and removed
// paragraphs and tables, header text, note text, a section break moved to the next
// paragraph, or none). After every edit the layout of one engine kept across
// all of them must equal, item for item, the layout of a fresh engine. Shared by the
// property test (tests/cpp/layout/cache/incremental_layout_test.cpp) and the fuzz
// target (incremental_layout_fuzzer.cpp).
#ifndef TAVRO_FUZZ_INCREMENTAL_LAYOUT_SCRIPT_H_
#define TAVRO_FUZZ_INCREMENTAL_LAYOUT_SCRIPT_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/edit/body_edits.h"
#include "layout/entry/layout_document.h"
#include "layout/entry/layout_engine.h"
#include "oxml/body/document_part.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/notes/notes_part.h"
#include "oxml/styles/styles.h"
#include "text/font/builtin_fonts.h"

namespace tavro::fuzzing::incremental {

inline constexpr const char* kScriptNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The choices of a script, read from bytes; past the end every choice is 0.
class ScriptChoices {
 public:
  ScriptChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t pick(std::uint32_t n) {
    if (n <= 1) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 2; ++i) value = (value << 8) | (at_ < size_ ? data_[at_++] : 0);
    return value % n;
  }
  bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The document's choices come from a generator seeded by the script, so that the
// script's bytes go to its edits.
class ScriptGenerator {
 public:
  explicit ScriptGenerator(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t pick(std::uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return n <= 1 ? 0 : state_ % n;
  }

 private:
  std::uint32_t state_;
};

template <class Choices>
std::string script_words(Choices& choices, std::uint32_t most) {
  static const char* const kWords[] = {"alpha", "be", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                       "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi"};
  const std::uint32_t count = 1 + choices.pick(most);
  std::string text;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += kWords[choices.pick(16)];
  }
  return text;
}

// Section properties on the script's small pages: a start kind, a height, now and then
// a page-number start (in roman numerals sometimes) and a first-page header.
template <class Choices>
std::string script_section_xml(Choices& choices) {
  static const char* const kStarts[] = {"", "<w:type w:val=\"continuous\"/>", "<w:type w:val=\"oddPage\"/>",
                                        "<w:type w:val=\"evenPage\"/>"};
  std::string xml = "<w:sectPr>";
  const bool title_page = choices.pick(4) == 0;
  if (title_page) xml += "<w:headerReference w:type=\"first\" r:id=\"rIdH\"/>";
  xml += kStarts[choices.pick(4)];
  xml += "<w:pgSz w:w=\"6000\" w:h=\"" + std::to_string(4000 + 400 * choices.pick(8)) +
         "\"/><w:pgMar w:top=\"900\" w:right=\"720\" w:bottom=\"900\" w:left=\"720\" w:header=\"300\" "
         "w:footer=\"300\" w:gutter=\"0\"/>";
  switch (choices.pick(4)) {
    case 0:
      xml += "<w:pgNumType w:start=\"" + std::to_string(1 + choices.pick(20)) + "\"/>";
      break;
    case 1:
      xml += "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"" + std::to_string(1 + choices.pick(5)) + "\"/>";
      break;
    default:
      break;
  }
  if (title_page) xml += "<w:titlePg/>";
  return xml + "</w:sectPr>";
}

inline constexpr std::uint32_t kScriptNotes = 3;

// `rich`: section breaks, note references and bookmarks among the kinds.
template <class Choices>
std::string script_paragraph_xml(Choices& choices, bool tables, bool rich = false) {
  if (rich) {
    switch (choices.pick(12)) {
      case 0:
        return "<w:p><w:pPr>" + script_section_xml(choices) + "</w:pPr><w:r><w:t>" + script_words(choices, 20) +
               "</w:t></w:r></w:p>";
      case 1:
      case 2: {
        const char* kind = choices.pick(3) == 0 ? "endnote" : "footnote";
        return "<w:p><w:r><w:t xml:space=\"preserve\">" + script_words(choices, 20) +
               " </w:t></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:" + kind +
               "Reference w:id=\"" + std::to_string(1 + choices.pick(kScriptNotes)) + "\"/></w:r><w:r><w:t>" +
               script_words(choices, 10) + "</w:t></w:r></w:p>";
      }
      case 3: {
        const std::string id = std::to_string(choices.pick(1000));
        return "<w:p><w:bookmarkStart w:id=\"" + id + "\" w:name=\"mark" + id + "\"/><w:r><w:t>" +
               script_words(choices, 12) + "</w:t></w:r><w:bookmarkEnd w:id=\"" + id + "\"/></w:p>";
      }
      default:
        break;
    }
  }
  switch (choices.pick(tables ? 9 : 8)) {
    case 0:
      return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>" + script_words(choices, 4) +
             "</w:t></w:r></w:p>";
    case 1:
      return "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + script_words(choices, 6) +
             " </w:t></w:r><w:r><w:t>" + script_words(choices, 30) + "</w:t></w:r></w:p>";
    case 2:
      return "<w:p><w:r><w:t>" + script_words(choices, 5) + "</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r><w:r><w:t>" +
             script_words(choices, 5) + "</w:t></w:r></w:p>";
    case 3:
      return "<w:p><w:pPr><w:keepNext/></w:pPr><w:r><w:t>" + script_words(choices, 12) + "</w:t></w:r></w:p>";
    case 4:
      // Rarely in a rich document, whose body would otherwise never restart.
      if (rich && choices.pick(6) != 0) return "<w:p><w:r><w:t>" + script_words(choices, 30) + "</w:t></w:r></w:p>";
      return "<w:p><w:r><w:t xml:space=\"preserve\">page </w:t></w:r><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t>"
             "</w:r></w:fldSimple></w:p>";
    case 8:
      return "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
             "<w:t>" + script_words(choices, 4) + "</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>" +
             script_words(choices, 8) + "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    default:
      return "<w:p><w:r><w:t>" + script_words(choices, 60) + "</w:t></w:r></w:p>";
  }
}

inline std::optional<oxml::BodyItem> script_block(ScriptChoices& choices, bool tables, bool rich) {
  std::string xml = std::string("<w:document ") + kScriptNamespaces + "><w:body>" +
                    script_paragraph_xml(choices, tables, rich) + "</w:body></w:document>";
  auto body = oxml::read_document_part(xml);
  if (!body || body->body.items.empty()) return std::nullopt;
  return std::move(body->body.items.front());
}

inline std::optional<oxml::NotesPart> script_notes(bool endnote, ScriptGenerator& choices) {
  const std::string kind = endnote ? "endnote" : "footnote";
  std::string xml = "<w:" + kind + "s " + kScriptNamespaces + "><w:" + kind + " w:type=\"separator\" w:id=\"-1\"><w:p>" +
                    "<w:r><w:separator/></w:r></w:p></w:" + kind + ">";
  for (std::uint32_t id = 1; id <= kScriptNotes; ++id) {
    xml += "<w:" + kind + " w:id=\"" + std::to_string(id) + "\"><w:p><w:r><w:" + kind + "Ref/></w:r><w:r><w:t>" +
           script_words(choices, 1 + 12 * (id - 1)) + "</w:t></w:r></w:p></w:" + kind + ">";
  }
  auto part = oxml::read_notes_part(xml + "</w:" + kind + "s>");
  if (!part) return std::nullopt;
  return std::move(*part);
}

inline std::optional<oxml::CT_HdrFtr> script_story(bool header, const std::string& paragraphs) {
  const char* root = header ? "w:hdr" : "w:ftr";
  auto part = oxml::read_header_footer_part(std::string("<") + root + " " + kScriptNamespaces + ">" + paragraphs +
                                            "</" + root + ">");
  if (!part) return std::nullopt;
  return std::move(*part);
}

// The generated document's layout input; absent when a part does not read.
inline std::optional<layout::LayoutInput> script_input(ScriptChoices& script) {
  ScriptGenerator choices(script.pick(65536) << 16 | script.pick(65536));
  const bool tables = choices.pick(2) == 1;
  const bool rich = choices.pick(2) == 1;
  const std::uint32_t count = 3 + choices.pick(60);
  std::string body = std::string("<w:document ") + kScriptNamespaces + "><w:body>";
  for (std::uint32_t i = 0; i < count; ++i) body += script_paragraph_xml(choices, tables, rich);
  // Small pages, so that a few paragraphs make many pages.
  body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:footerReference w:type=\"default\" "
          "r:id=\"rIdF\"/><w:pgSz w:w=\"6000\" w:h=\"" + std::to_string(4000 + 400 * choices.pick(8)) +
          "\"/><w:pgMar w:top=\"900\" w:right=\"720\" w:bottom=\"900\" w:left=\"720\" w:header=\"300\" "
          "w:footer=\"300\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  const std::string styles = std::string("<w:styles ") + kScriptNamespaces +
                             "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
                             "w:val=\"Normal\"/><w:pPr><w:spacing w:after=\"80\"/></w:pPr></w:style><w:style "
                             "w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn "
                             "w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"240\"/><w:outlineLvl "
                             "w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style></w:styles>";
  auto read_body = oxml::read_document_part(body);
  auto read_styles = oxml::read_styles_part(styles);
  // A watermark in some documents' header, which the header drawing paints first.
  const std::string watermark =
      rich && choices.pick(2) == 0
          ? "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;"
            "width:200pt;height:60pt;rotation:315\" fillcolor=\"silver\"><v:textpath string=\"DRAFT\"/></v:shape>"
            "</w:pict></w:r></w:p>"
          : "";
  auto header = script_story(true, watermark + "<w:p><w:r><w:t>" + script_words(choices, 3) + "</w:t></w:r></w:p>");
  // A page number, or plain text, which lets the engine keep the laid-out stories.
  auto footer = script_story(false, choices.pick(2) == 0
                                        ? "<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>"
                                        : "<w:p><w:r><w:t>" + script_words(choices, 3) + "</w:t></w:r></w:p>");
  if (!read_body || !read_styles || !header || !footer) return std::nullopt;
  layout::LayoutInput input;
  input.body = std::move(*read_body);
  input.styles = std::move(*read_styles);
  input.headers.emplace("rIdH", std::move(*header));
  input.footers.emplace("rIdF", std::move(*footer));
  if (rich) {
    input.footnotes = script_notes(false, choices);
    input.endnotes = script_notes(true, choices);
    if (!input.footnotes || !input.endnotes) return std::nullopt;
  }
  return input;
}

// Whether the body's blocks hold a note reference or a section break: the document
// was generated with them, and inserted blocks may be too.
inline bool script_is_rich(const layout::LayoutInput& input) { return input.footnotes.has_value(); }

// One edit of the script; false when the script has ended.
inline bool script_edit(ScriptChoices& choices, layout::LayoutInput& input) {
  if (choices.done()) return false;
  std::vector<oxml::BodyItem>& items = input.body.body.items;
  const std::uint32_t op = choices.pick(script_is_rich(input) ? 13 : 11);
  const std::size_t at = items.empty() ? 0 : choices.pick(static_cast<std::uint32_t>(items.size()));
  oxml::CT_P* paragraph = items.empty() ? nullptr : std::get_if<oxml::CT_P>(&items[at]);
  switch (op) {
    case 0:
      if (paragraph) document::replace_paragraph_text(*paragraph, script_words(choices, 40));
      break;
    case 1:
      if (paragraph && !paragraph->runs.empty()) {
        oxml::CT_RPr& properties = document::run_properties_for_edit(paragraph->runs[0]);
        properties.bold = !properties.bold.value_or(false);
      }
      break;
    case 2:
      if (paragraph && !paragraph->runs.empty()) {
        static const char* const kColours[] = {"FF0000", "00FF00", "0000FF"};
        document::run_properties_for_edit(paragraph->runs[0]).color = kColours[choices.pick(3)];
      }
      break;
    case 3:
      if (paragraph) document::set_paragraph_alignment(*paragraph, static_cast<std::uint8_t>(choices.pick(4)));
      break;
    case 4:
    case 5: {
      const bool tables = choices.pick(4) == 0;
      if (auto block = script_block(choices, tables, script_is_rich(input))) {
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(items.empty() ? 0 : at + choices.pick(2)),
                     std::move(*block));
      }
      break;
    }
    case 6:
      if (items.size() > 1) items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    case 7:
      if (paragraph) {
        if (!paragraph->properties) paragraph->properties.emplace();
        if (choices.pick(2) == 0) {
          paragraph->properties->keep_next = !paragraph->properties->keep_next.value_or(false);
        } else {
          paragraph->properties->page_break_before = !paragraph->properties->page_break_before.value_or(false);
        }
      }
      break;
    case 8: {
      auto it = input.headers.find("rIdH");
      if (it != input.headers.end() && !it->second.paragraphs.empty()) {
        document::replace_paragraph_text(it->second.paragraphs[0], script_words(choices, 6));
      }
      break;
    }
    case 9:
      if (paragraph && !paragraph->runs.empty()) {
        // A small change inside one run: what typing does.
        document::set_run_text(paragraph->runs[0], script_words(choices, 8));
      }
      break;
    case 11: {
      // A footnote's text: the notes change, the body does not.
      oxml::NotesPart& notes = *input.footnotes;
      const std::size_t n = notes.notes.size();
      if (n > 1) {
        oxml::Note& note = notes.notes[1 + choices.pick(static_cast<std::uint32_t>(n - 1))];
        if (!note.paragraphs.empty() && note.paragraphs[0].runs.size() > 1) {
          document::set_run_text(note.paragraphs[0].runs[1], script_words(choices, 30));
        }
      }
      break;
    }
    case 12:
      // A section break moved on to the next paragraph: the sections are as they were,
      // and two paragraphs change.
      for (std::size_t i = at; i + 1 < items.size(); ++i) {
        auto* from = std::get_if<oxml::CT_P>(&items[i]);
        auto* to = std::get_if<oxml::CT_P>(&items[i + 1]);
        if (!from || !to || !from->properties || !from->properties->sect_pr) continue;
        if (to->properties && to->properties->sect_pr) break;
        if (!to->properties) to->properties.emplace();
        to->properties->sect_pr = std::move(from->properties->sect_pr);
        from->properties->sect_pr.reset();
        break;
      }
      break;
    default:
      break;  // the same document again
  }
  return true;
}

// The first difference between two layouts, or empty when they are alike item for item.
inline std::string script_layout_difference(const layout::LayoutResult& a, const layout::LayoutResult& b) {
  if (a.pages.size() != b.pages.size()) {
    return "page count " + std::to_string(a.pages.size()) + " != " + std::to_string(b.pages.size());
  }
  for (std::size_t i = 0; i < a.pages.size(); ++i) {
    if (!(*a.pages[i] == *b.pages[i])) return "page " + std::to_string(i + 1);
  }
  if (a.fonts.size() != b.fonts.size()) return "font count";
  for (std::size_t i = 0; i < a.fonts.size(); ++i) {
    const text::LayoutFont& x = a.fonts[i];
    const text::LayoutFont& y = b.fonts[i];
    if (x.family != y.family || !(x.data == y.data) || x.id != y.id || x.face_index != y.face_index ||
        x.bold != y.bold || x.italic != y.italic) {
      return "font " + std::to_string(i);
    }
  }
  if (!(a.heading_outline == b.heading_outline)) {
    std::string text = "heading outline";
    for (std::size_t i = 0; i < a.heading_outline.size() || i < b.heading_outline.size(); ++i) {
      const bool both = i < a.heading_outline.size() && i < b.heading_outline.size();
      if (both && a.heading_outline[i] == b.heading_outline[i]) continue;
      text += " at entry " + std::to_string(i);
      if (both) {
        text += ": page " + std::to_string(a.heading_outline[i].page_index) + " y " +
                std::to_string(a.heading_outline[i].y) + " != page " + std::to_string(b.heading_outline[i].page_index) +
                " y " + std::to_string(b.heading_outline[i].y);
      }
      break;
    }
    return text;
  }
  if (!(a.diagnostics == b.diagnostics)) return "diagnostics";
  if (!(a.structure_tree == b.structure_tree)) return "structure tree";
  if (!(a.body_fragments == b.body_fragments)) return "body fragments";
  if (!(a.sources == b.sources)) return "sources";
  if (!(a.source_records == b.source_records)) return "source records";
  if (!(a.list_contexts == b.list_contexts)) return "list contexts";
  return "";
}

// Runs the script: `report` gets the edit number and the difference of every edit
// whose kept engine's layout differs from a fresh one's (or an error text when only
// one of them failed); `after` receives the kept engine and the input after each layout,
// for counters.
inline void run_script(
    const std::uint8_t* data, std::size_t size, const text::FontDatabase& fonts,
    const std::function<void(std::size_t, const std::string&)>& report,
    const std::function<void(const layout::LayoutEngine&, const layout::LayoutInput&, std::size_t)>& after = {}) {
  ScriptChoices choices(data, size);
  std::optional<layout::LayoutInput> input = script_input(choices);
  if (!input) return;
  auto kept = layout::new_layout_engine(text::FontContext(fonts));
  // Every page met under a serial, over all the script's layouts: a serial is a promise
  // that the page is the same wherever it comes again.
  std::map<std::uint64_t, layout::SharedPage> vouched;
  const auto serials_hold = [&](const layout::LayoutResult& result) -> std::string {
    for (std::size_t i = 0; i < result.page_serials.size() && i < result.pages.size(); ++i) {
      const std::uint64_t serial = result.page_serials[i];
      if (serial == 0) continue;
      const auto [at, first] = vouched.emplace(serial, result.pages[i]);
      if (!first && !(at->second->items == result.pages[i]->items && at->second->height == result.pages[i]->height)) {
        return "page " + std::to_string(i + 1) + " differs from the page it shares serial " + std::to_string(serial) +
               " with";
      }
    }
    return "";
  };
  for (std::size_t step = 0;; ++step) {
    auto incremental = layout::run_document_layout(*kept, *input);
    auto fresh_engine = layout::new_layout_engine(text::FontContext(fonts));
    auto fresh = layout::run_document_layout(*fresh_engine, *input);
    if (static_cast<bool>(incremental) != static_cast<bool>(fresh)) {
      report(step, "only one layout failed");
    } else if (incremental) {
      std::string difference = script_layout_difference(*incremental, *fresh);
      if (difference.empty()) difference = serials_hold(*incremental);
      if (difference.empty()) difference = serials_hold(*fresh);
      if (!difference.empty()) report(step, difference);
    }
    if (after) after(*kept, *input, step);
    if (step >= 64 || !script_edit(choices, *input)) break;
  }
}

}  // namespace tavro::fuzzing::incremental

#endif  // TAVRO_FUZZ_INCREMENTAL_LAYOUT_SCRIPT_H_
