// Tested by tests/cpp/document/toc/toc_instruction_reading_test.cpp.
#include "document/toc/toc_instruction_reading.h"

#include <algorithm>
#include <set>
#include <variant>

#include "core/str_cat.h"
#include "document/field/bookmark_index.h"
#include "document/field/field_evaluation.h"
#include "document/field/field_evaluation_context.h"
#include "document/toc/paragraph_run_locators.h"
#include "oxml/body/document_part.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "xml/attributes.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// Strips ASCII white space only and returns a view into the argument. It serves the error message
// for an instruction that could not be parsed.
std::string_view trim_white(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

DocumentError run_error(const xml::Error& e) {
  return DocumentError::other(str_cat({"invalid table of contents instruction run: ", e.to_string()}));
}

// The run's bytes with every binding in force that its start tag does not make itself
// written into that tag, so that the run reads alone.
Result<void, DocumentError> append_standalone_run(std::string& buffer, std::string_view xml,
                                                  const TocInstructionRun& run) {
  // The offsets are those of the field scan, so xml must be the same text that was scanned.
  const std::string_view bytes = xml.substr(run.start, run.end - run.start);
  xml::Reader reader(bytes);
  auto first = reader.next();
  if (!first) return Err(run_error(first.error()));
  if (!first->is_tag()) return Err(DocumentError::other("table of contents instruction run has no start tag"));
  // Prefixes the start tag declares itself, with an empty name for the default namespace. Writing
  // one of them again would repeat an attribute, which XML forbids.
  std::set<std::string_view> own;
  xml::Attributes attributes(*first, false);
  for (;;) {
    auto a = attributes.next();
    if (!a) return Err(run_error(a.error()));
    if (!*a) break;
    const std::string_view name = (*a)->name;
    if (name == "xmlns") own.insert(std::string_view());
    else if (name.starts_with("xmlns:")) own.insert(name.substr(6));
  }
  const size_t end = first->end;
  // Declarations go just before the end of the start tag, whether it closes itself or not: both
  // "<w:r>" and "<w:r/>" give position 4.
  const size_t insert_at = end >= 2 && bytes[end - 2] == '/' ? end - 2 : end - 1;
  buffer.append(bytes.substr(0, insert_at));
  if (run.scope) append_namespace_declarations(buffer, *run.scope, own);
  buffer.append(bytes.substr(insert_at));
  return {};
}

// The first field named TOC among the paragraph's runs, in order.
const oxml::Field* first_toc_field(const oxml::CT_P& paragraph) {
  // The pointer returned leads into the paragraph's own content, so it is valid only as long as
  // the paragraph is.
  for (const TocRunLocator& located : collect_paragraph_run_locators(paragraph)) {
    for (const oxml::RunContent& item : located.run->content) {
      const auto* field = std::get_if<Box<oxml::Field>>(&item);
      if (field && oxml::effective_field_instruction(**field).name == "TOC") return &**field;
    }
  }
  return nullptr;
}

}  // namespace

void append_closing_tags(std::string& buffer, const std::vector<std::string>& names) {
  // The names come outermost first and must be closed in reverse: an insertion holding a hyperlink
  // closes the hyperlink first.
  for (size_t i = names.size(); i-- > 0;) buffer.append("</").append(names[i]).append(">");
}

// Skips to the first start tag with the local name p, whatever its prefix, and reads everything
// from there to the end of the bytes. The caller must therefore hand over a balanced paragraph
// with nothing behind it.
Result<oxml::CT_P, DocumentError> parse_toc_paragraph_fragment(std::string_view bytes) {
  xml::Reader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event) return Err(DocumentError::other(str_cat({"invalid table of contents field: ", event.error().to_string()})));
    if (event->is_eof()) return Err(DocumentError::other("table of contents instruction paragraph was not found"));
    // A self-closed paragraph is not a start tag and is passed over, as is a name with more than
    // one colon.
    if (!event->is_start() || story_local_name(event->name) != "p" ||
        std::count(event->name.begin(), event->name.end(), ':') > 1)
      continue;
    // The paragraph is read as the only block of a body that binds the Word prefix, so
    // that the ordinary paragraph reader sees it as it sees any other.
    const std::string wrapped = str_cat({"<w:document xmlns:w=\"", oxml::kWordMainNamespace, "\"><w:body>",
                                         bytes.substr(event->begin), "</w:body></w:document>"});
    auto document = oxml::read_document_part(wrapped);
    if (!document) return Err(DocumentError(std::move(document.error())));
    for (oxml::BodyItem& item : document->body.items)
      if (auto* p = std::get_if<oxml::CT_P>(&item)) return std::move(*p);
    return Err(DocumentError::other("table of contents instruction paragraph was not found"));
  }
}

// Returns one options entry per scope, in scope order. Each field is read twice: in its paragraph,
// to check that the XML holds together, and from its instruction runs alone, to evaluate it.
Result<TocInstructions, DocumentError> read_toc_field_instructions(const WordDocument& document, std::string_view xml,
                                                                   const std::vector<TocFieldScope>& scopes,
                                                                   const TocNumberingSource& numbering) {
  TocInstructions out;
  if (scopes.empty()) return out;
  const ParagraphSequence paragraphs = build_paragraph_sequence(document.body->body);
  const FieldEvaluationInputs inputs;
  // Built once for the document; each field is evaluated in a fresh context taken from it.
  FieldEvaluationContext base = build_bookmark_index(document, inputs);
  for (const TocFieldScope& scope : scopes) {
    // The begin paragraph must read as a paragraph up to its separator.
    const size_t colon = scope.paragraph_element_name.find(':');
    // The added end marker must use the prefix of the paragraph's own name: "x:p" gives "x", and a
    // name without a colon falls back to "w".
    const std::string_view prefix =
        colon == std::string::npos ? std::string_view("w") : std::string_view(scope.paragraph_element_name).substr(0, colon);
    // The cut ends just behind the separator's run, leaving the field, the containers and the
    // paragraph open. The next lines close them from the inside out: end marker, containers,
    // paragraph.
    std::string begin(xml.substr(scope.begin_paragraph_offset, scope.result_start - scope.begin_paragraph_offset));
    begin += str_cat({"<", prefix, ":r><", prefix, ":fldChar ", prefix, ":fldCharType=\"end\"/></", prefix, ":r>"});
    append_closing_tags(begin, scope.open_containers);
    begin += str_cat({"</", scope.paragraph_element_name, ">"});
    // Only success matters here; the parsed paragraph is dropped.
    TAVRO_TRY(parse_toc_paragraph_fragment(begin));

    // This paragraph holds the instruction runs and nothing else, so the containers around them
    // and other content do not take part. The runs bring the begin marker and separator; the end
    // marker is added.
    std::string buffer = str_cat({"<w:p xmlns:w=\"", oxml::kWordMainNamespace, "\">"});
    for (const TocInstructionRun& run : scope.instruction_runs) TAVRO_TRY(append_standalone_run(buffer, xml, run));
    buffer += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    TAVRO_ASSIGN_OR_RETURN(const oxml::CT_P paragraph, parse_toc_paragraph_fragment(buffer));
    const oxml::Field* found = first_toc_field(paragraph);
    if (!found)
      return Err(DocumentError::other(
          str_cat({"table of contents instruction could not be parsed: ", trim_white(scope.instruction)})));
    // Copied, because found points into the parsed paragraph.
    const oxml::Field field = *found;

    FieldEvaluationContext context = base.fresh_context();
    // The numbering source is asked only when the field needs paragraph numbers and no layout is
    // at hand. The layout is stored in base, from which the contexts of later fields are made.
    if (!context.layout && field_needs_paragraph_numbers(field) && numbering) {
      TAVRO_ASSIGN_OR_RETURN(base.layout, numbering());
      context.layout = base.layout;
    }
    // Clamped to the last paragraph of the sequence: with 10 paragraphs, a begin paragraph of 12
    // becomes 9, and an empty sequence gives 0.
    const size_t position = paragraphs.empty() ? 0 : std::min<size_t>(scope.begin_paragraph, paragraphs.size() - 1);
    const FieldEvaluation result = evaluate_field(context, field, paragraphs, position);
    if (const auto* options = std::get_if<TocOptions>(&result)) {
      out.options.emplace_back(*options);
    } else if (std::holds_alternative<FieldDiagnostic>(result)) {
      // The empty entry keeps options aligned with scopes, so a field that yields a diagnostic
      // does not shift those after it.
      out.options.emplace_back(std::nullopt);
      ++out.left_alone;
    } else {
      // A result that is neither options nor a diagnostic ends the reading of all fields, not just
      // this one.
      return Err(DocumentError::other("table of contents instruction was not recognized"));
    }
  }
  return out;
}

}  // namespace tavro::document
