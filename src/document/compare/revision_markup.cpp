// Tested by tests/cpp/document/compare/revision_markup_test.cpp.
#include "document/compare/revision_markup.h"

#include <optional>
#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "oxml/body/comparison_writer.h"
#include "oxml/body/paragraph.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::document {

namespace {

// The size test comes first, so an empty run is rejected before element 0 is read. A field that
// shares its run with any other item does not count.
bool markup_is_lone_field(const oxml::CT_R& run) {
  return run.content.size() == 1 && std::holds_alternative<Box<oxml::Field>>(run.content[0]);
}

// The fldCharType of a w:fldChar-like tag (any prefix), or nothing.
Result<std::optional<std::string>, DocumentError> markup_field_char_type(const xml::Event& ev) {
  // Nothing is also the answer for a fldChar without a fldCharType, so callers treat that element
  // like any other tag that is no field mark.
  if (xml::local_name(ev.name) != "fldChar") return std::optional<std::string>();
  xml::Attributes attrs(ev);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(a.error())));
    if (!*a) break;
    if (xml::local_name((*a)->name) == "fldCharType") return std::optional<std::string>(std::string((*a)->value));
  }
  return std::optional<std::string>();
}

}  // namespace

RevisionWriteContext make_revision_write_context(std::string author, const RevisionTimestamp& date,
                                                 ComparisonOptions options) {
  RevisionWriteContext context;
  context.author = std::move(author);
  context.date = date.text;
  context.options = std::move(options);
  return context;
}

std::string write_revision_wrapper(std::string_view name, std::string_view author, std::string_view date,
                                   std::string_view content, int32_t id) {
  return str_cat({"<w:", name, revision_attributes(author, date, id), ">", content, "</w:", name, ">"});
}

Result<std::string, DocumentError> wrap_with_new_revision(RevisionWriteContext& context, std::string_view name,
                                                         std::string_view content) {
  TAVRO_ASSIGN_OR_RETURN(int32_t id, allocate_revision_id(context.revision_ids));
  return write_revision_wrapper(name, context.author, context.date, content, id);
}

std::string rename_text_to_deleted_text(std::string_view fragment) {
  std::string out;
  // Each rename adds six characters, w:delText for w:t. The extra eighth is only an estimate, and
  // the string still grows if a fragment has many short texts.
  out.reserve(fragment.size() + fragment.size() / 8);
  size_t copied = 0;
  size_t at = 0;
  // `copied` is the end of the source already written to `out`, `at` the search position. Tags
  // that are not renamed stay in the pending stretch and are copied with it later, so everything
  // but the names comes through byte for byte.
  while ((at = fragment.find('<', at)) != std::string_view::npos) {
    // A '<' as the last character is harmless: substr at exactly the end gives an empty view,
    // which is not "/", and the name test below then fails.
    const bool closing = fragment.substr(at + 1, 1) == "/";
    const size_t name_begin = at + (closing ? 2 : 1);
    if (fragment.substr(name_begin, 3) == "w:t") {
      const size_t after = name_begin + 3;
      const char next = after < fragment.size() ? fragment[after] : '\0';
      const bool blank = next == ' ' || next == '\t' || next == '\n' || next == '\r';
      // The name must end here, or w:tab, w:tbl and w:tc would match by their first three
      // characters. In w:tab the next character is 'a', so the tag is left alone. A slash ends the
      // name only in an opening tag, where it makes the element self-closing.
      const bool whole_name = next == '>' || blank || (!closing && next == '/');
      if (whole_name) {
        out.append(fragment.substr(copied, name_begin - copied));
        out += "w:delText";
        copied = after;
      }
    }
    ++at;
  }
  out.append(fragment.substr(copied));
  return out;
}

Result<std::string, DocumentError> replace_with_revisions(std::string_view base, std::string_view edited,
                                                         RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string deletion, wrap_with_new_revision(context, "del", rename_text_to_deleted_text(base)));
  TAVRO_ASSIGN_OR_RETURN(std::string insertion, wrap_with_new_revision(context, "ins", edited));
  return deletion + insertion;
}

Result<std::string, DocumentError> serialize_run_xml(const oxml::CT_R& run) {
  std::string out;
  auto written = oxml::write_run_for_comparison(out, run);
  return comparison_written_text(std::move(written), std::move(out));
}

Result<std::string, DocumentError> serialize_unit_run(const oxml::CT_R& run) {
  if (!markup_is_lone_field(run)) return serialize_run_xml(run);
  // The paragraph gets nothing but this run, so what lies between its start and end tags is the
  // run's own output and can be cut out as it is.
  oxml::CT_P paragraph;
  paragraph.runs.push_back(run);
  TAVRO_ASSIGN_OR_RETURN(std::string out, serialize_paragraph(paragraph));
  const size_t gt = out.find('>');
  if (gt == std::string::npos) return Err(DocumentError::other("serialized paragraph has no start"));
  const size_t close = out.rfind("</w:p>");
  // Besides a missing end tag this keeps the unsigned length below from wrapping. With gt at 4 and
  // close at 5 the length is 0, and an empty body is a valid result.
  if (close == std::string::npos || close < gt + 1) return Err(DocumentError::other("serialized paragraph has no end"));
  return out.substr(gt + 1, close - gt - 1);
}

Result<std::string, DocumentError> serialize_deleted_run(const oxml::CT_R& run) {
  oxml::CT_R copy = run;
  for (oxml::RunContent& item : copy.content) {
    // The text is moved into a complete temporary before the assignment replaces the variant's
    // alternative, which is the object `text` points into. Other kinds of item keep their form.
    if (auto* text = std::get_if<oxml::RunText>(&item)) item = oxml::RunDeletedText{std::move(text->value)};
  }
  return serialize_run_xml(copy);
}

Result<std::string, DocumentError> serialize_inserted_run(const oxml::CT_R& edited, const oxml::CT_R& base,
                                                         bool keep_base_properties) {
  if (!keep_base_properties) return serialize_unit_run(edited);
  oxml::CT_R copy = edited;
  copy.properties = base.properties;
  return serialize_unit_run(copy);
}

Result<std::string, DocumentError> serialize_single_content(const oxml::RunContent& item) {
  // Going through serialize_unit_run matters when the item is a field: the run then holds just
  // that field and takes the paragraph route.
  oxml::CT_R run;
  run.content.push_back(item);
  return serialize_unit_run(run);
}

Result<XmlSpan, DocumentError> simple_field_inner_range(std::string_view field_xml) {
  // The first '>' is taken as the end of the field's start tag, so the text must begin with that
  // tag and its attribute values must have '>' escaped. Searching for the end tag from the back
  // passes over the end tags of simple fields nested inside.
  const size_t gt = field_xml.find('>');
  if (gt == std::string_view::npos) return Err(DocumentError::other("fldSimple source has no start tag"));
  const size_t close = field_xml.rfind("</w:fldSimple>");
  if (close == std::string_view::npos || close < gt + 1) {
    return Err(DocumentError::other("fldSimple source has no end tag"));
  }
  return XmlSpan{gt + 1, close};
}

// One pass over the runs: the depth counts the fields open at each mark, so only the
// outermost field's own separator (at depth 1) and its own end (back to depth 0) cut;
// marks of nested fields in the instruction or the result stay inside the pieces.
Result<ComplexFieldPieces, DocumentError> split_complex_field_source(std::string_view runs_xml) {
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(runs_xml, settings);
  // `begin` is the offset of the start tag in `runs_xml`, which is where the tail is cut when the
  // element turns out to be the run of the end mark.
  struct OpenElement {
    size_t begin = 0;
    bool is_run = false;
  };
  std::vector<OpenElement> open;
  size_t depth = 0;
  bool separated = false;
  std::optional<size_t> separate_run;  // index into `open` of the separator's run
  std::optional<size_t> head_end;
  std::optional<size_t> tail_begin;
  // The innermost open run, or the error when the mark sits outside every run.
  const auto owning_run = [&]() -> Result<size_t, DocumentError> {
    // The search goes from the innermost element outwards. The index it returns names the same
    // element only while that element stays open.
    for (size_t i = open.size(); i > 0; --i) {
      if (open[i - 1].is_run) return i - 1;
    }
    return Err(DocumentError::other("complex field boundary has no owning run"));
  };
  const auto mark = [&](const xml::Event& ev) -> Result<void, DocumentError> {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> type, markup_field_char_type(ev));
    if (!type) return {};
    if (*type == "begin") {
      ++depth;
    } else if (*type == "separate" && depth == 1 && !separated) {
      // Only the first separator at depth 1 gets here; a later one is ignored, so it cannot move
      // the end of the head.
      TAVRO_ASSIGN_OR_RETURN(size_t run, owning_run());
      separated = true;
      separate_run = run;
    } else if (*type == "end" && depth > 0) {
      // An end mark with no field open is skipped by the depth test above, since the unsigned
      // depth would otherwise wrap.
      --depth;
      // `head_end` is set only once the separator's run has closed. A field whose separator and
      // end share one run therefore gets no tail and fails below with "no end boundary".
      if (depth == 0 && separated && head_end && !tail_begin) {
        TAVRO_ASSIGN_OR_RETURN(size_t run, owning_run());
        tail_begin = open[run].begin;
      }
    }
    return {};
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      open.push_back({ev->begin, xml::local_name(ev->name) == "r"});
      TAVRO_TRY(mark(*ev));
    } else if (ev->is_empty()) {
      // Empty elements are not pushed on `open`, because no end event follows that would pop them.
      TAVRO_TRY(mark(*ev));
    } else if (ev->is_end()) {
      if (open.empty()) return Err(DocumentError::other("complex field XML is unbalanced"));
      // The element now closing is the top of `open`. If it is the separator's run, the head ends
      // after its end tag, so the run stays whole in the head.
      if (separate_run && *separate_run == open.size() - 1) {
        head_end = ev->end;
        separate_run.reset();
      }
      open.pop_back();
    }
    // Nothing after the start of the end mark's run affects the cut, so the rest goes into the
    // tail unscanned.
    if (tail_begin) break;
  }
  if (!separated) return Err(DocumentError::other("complex field source has no separate boundary"));
  if (!head_end) return Err(DocumentError::other("complex field boundary has no owning run"));
  if (!tail_begin) return Err(DocumentError::other("complex field source has no end boundary"));
  // For runs that follow one another the pieces join up to the input again. With `head_end` 120
  // and `tail_begin` 200, the head is the first 120 characters, the result the next 80, and the
  // tail the rest.
  return ComplexFieldPieces{std::string(runs_xml.substr(0, *head_end)),
                            std::string(runs_xml.substr(*head_end, *tail_begin - *head_end)),
                            std::string(runs_xml.substr(*tail_begin))};
}

Result<std::string, DocumentError> insert_into_property_container(std::string_view container_xml,
                                                                 std::string_view name, std::string_view content) {
  const std::string closing = str_cat({"</w:", name, ">"});
  if (container_xml.ends_with(closing)) return insert_before_closing_tag(container_xml, closing, content);
  // A container that does not finish with its own end tag is taken to be self-closing. The two
  // characters of "/>" are replaced by '>', the content and a new end tag, and attributes in the
  // start tag stay.
  const size_t slash = container_xml.rfind("/>");
  if (slash == std::string_view::npos) {
    return Err(DocumentError::other(str_cat({"serialized w:", name, " has no closing boundary"})));
  }
  return str_cat({container_xml.substr(0, slash), ">", content, closing, container_xml.substr(slash + 2)});
}

Result<std::string, DocumentError> insert_before_closing_tag(std::string_view element_xml,
                                                            std::string_view closing_tag, std::string_view content) {
  // The last match is the outer element's own end tag. A w:pPr inside a w:pPrChange closes earlier
  // under the same name and must not receive the content.
  const size_t at = element_xml.rfind(closing_tag);
  if (at == std::string_view::npos) return Err(DocumentError::other(str_cat({"serialized XML has no ", closing_tag})));
  return str_cat({element_xml.substr(0, at), content, element_xml.substr(at)});
}

Result<std::string, DocumentError> remap_relationship_ids(
    std::string_view xml, const std::map<std::string, std::string, std::less<>>& remap) {
  if (remap.empty()) return std::string(xml);
  constexpr std::string_view kTransitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  constexpr std::string_view kStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(xml, settings);
  // Declarations made inside the fragment, innermost last; `marks` holds the binding
  // count at each open element.
  std::vector<std::pair<std::string, std::string>> bindings;
  std::vector<size_t> marks;
  std::vector<SpanReplacement> replacements;
  const auto resolve = [&](std::string_view prefix) -> std::string_view {
    // Searching backwards lets the innermost declaration of a prefix win. The returned view may
    // point into `bindings`, so it must not be held across a change to that vector.
    for (size_t i = bindings.size(); i > 0; --i) {
      if (bindings[i - 1].first == prefix) return bindings[i - 1].second;
    }
    return prefix == "r" ? kTransitional : std::string_view();
  };
  const auto scan_tag = [&](const xml::Event& ev) -> Result<void, DocumentError> {
    // Prefixed attributes wait here until the whole tag is read, because a declaration may stand
    // after the attribute that uses it.
    std::vector<xml::Attribute> candidates;
    xml::Attributes attrs(ev, false);
    for (;;) {
      auto a = attrs.next();
      if (!a) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(a.error())));
      if (!*a) break;
      const std::string_view name = (*a)->name;
      if (name.starts_with("xmlns:")) {
        bindings.emplace_back(std::string(name.substr(6)), std::string((*a)->value));
      } else if (name.find(':') != std::string_view::npos) {
        candidates.push_back(**a);
      }
    }
    for (const xml::Attribute& a : candidates) {
      const std::string_view uri = resolve(a.name.substr(0, a.name.find(':')));
      if (uri != kTransitional && uri != kStrict) continue;
      const auto found = remap.find(a.value);
      if (found == remap.end()) continue;
      // `a.value` is a view into `xml`, so the pointer difference is its offset there; a copied
      // value would break this. An rId3 at offset 40 gives the span 40 to 44, and rId12 may
      // replace it although it is longer. The quotes lie outside the span.
      const size_t begin = static_cast<size_t>(a.value.data() - xml.data());
      std::string value;
      xml::append_escaped_attribute(value, found->second);
      replacements.push_back({{begin, begin + a.value.size()}, std::move(value)});
    }
    return {};
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      // The count is taken before scan_tag adds the element's own declarations, so they go out of
      // scope with the element.
      marks.push_back(bindings.size());
      TAVRO_TRY(scan_tag(*ev));
    } else if (ev->is_empty()) {
      const size_t mark = bindings.size();
      TAVRO_TRY(scan_tag(*ev));
      bindings.resize(mark);
    } else if (ev->is_end() && !marks.empty()) {
      bindings.resize(marks.back());
      marks.pop_back();
    }
  }
  // Tags and their attributes are read in text order, so the replacements are already sorted and
  // do not overlap.
  return splice_span_replacements(xml, replacements);
}

Result<std::string, DocumentError> edited_side_xml(const RevisionWriteContext& context, std::string xml) {
  if (context.relationship_id_remap.empty()) return xml;
  return remap_relationship_ids(xml, context.relationship_id_remap);
}

void push_formatting_retained_diagnostic(std::vector<ComparisonDiagnostic>& diagnostics, std::string_view location) {
  diagnostics.push_back({std::string(location), "formatting differs and the original formatting was retained"});
}

}  // namespace tavro::document
