// Drives the field instruction lexer and parser, and field assembly with the field
// writers, over arbitrary bytes. The first byte chooses:
// - even: the bytes are instruction text; formatting the parsed instruction and
//   parsing that again must give an equivalent instruction (when the name is one plain
//   word, which the formatter writes bare);
// - odd: the bytes are the content of a w:p; when it reads, every field must survive
//   being written with its result and dirty flag changed, and, for well-formed input
//   (what the part readers see behind the well-formedness gate), writing it, reading
//   that and writing again must give the same bytes. A copy of the model equals it, and
//   the comparison instance writes each field's runs as the save path does.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/unicode.h"
#include "fuzz_checks.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/field/field_assembly.h"
#include "oxml/field/field_comparison_writer.h"
#include "oxml/field/field_instruction.h"
#include "oxml/field/field_writer.h"
#include "xml/reader.h"
#include "xml/well_formedness.h"
#include "xml/writer.h"

namespace field_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

bool plain_word(std::string_view s) {
  if (s.empty() || s.front() == '\\' || s.find('"') != std::string_view::npos) return false;
  return trim_white_space(s).size() == s.size() && lex_field_instruction(s).size() == 1;
}

void instruction(std::string_view text) {
  const FieldInstruction first = parse_field_instruction(text);
  check(first.name.empty() == !field_instruction_has_name(text));
  if (!plain_word(first.name)) return;
  const FieldInstruction again = parse_field_instruction(format_field_instruction(first));
  check(field_instructions_equivalent(first, again));
}

Result<CT_P, xml::OxmlError> read(std::string_view bytes) {
  xml::Reader reader(bytes);
  auto start = reader.next();
  if (!start) return Err(xml::OxmlError::xml(start.error()));
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(start->content, {}));
  return read_paragraph(reader, scope);
}

constexpr std::string_view kOpen = "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

std::string inner_of(const std::string& written) {
  // "<w:p>" ... "</w:p>", or "<w:p/>"
  if (written.size() < 11 || !written.starts_with("<w:p>")) return {};
  return written.substr(5, written.size() - 11);
}

void paragraph(std::string_view content) {
  const std::string bytes = std::string(kOpen) + std::string(content) + "</w:p>";
  auto p = read(bytes);
  if (!p) return;
  std::string first;
  xml::Writer w(first);
  if (write_paragraph(w, *p, std::nullopt) && xml::check_xml_well_formed(bytes).ok()) {
    const std::string again_bytes = std::string(kOpen) + inner_of(first) + "</w:p>";
    auto again = read(again_bytes);
    check(again.ok());
    std::string second;
    xml::Writer w2(second);
    check(write_paragraph(w2, *again, std::nullopt).ok());
    check(second == first);
  }
  const CT_P copy = *p;
  check(copy == *p);
  for (CT_R& run : p->runs) {
    if (run.content.size() != 1) continue;
    auto* box = std::get_if<Box<Field>>(&run.content[0]);
    if (box == nullptr) continue;
    Field& f = **box;
    std::string canonical;
    xml::Writer cw(canonical);
    const bool written = write_complex_field_runs(cw, f, false).ok();
    std::string lent;
    // The comparison also refuses a character the writer left out; otherwise the same.
    if (write_complex_field_runs_for_comparison(lent, f, false)) check(written && lent == canonical);
    f.cached_result += "x\t";
    f.dirty = !f.dirty.value_or(false);
    std::string out;
    xml::Writer fw(out);
    (void)write_field(fw, f, {}, std::nullopt);  // errors are values; only crashes count
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    instruction(input);
  } else {
    paragraph(input);
  }
  return 0;
}

}  // namespace field_fuzzer
