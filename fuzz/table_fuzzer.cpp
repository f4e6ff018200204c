// Drives the table reader with arbitrary bytes as the content of a body table (the
// bytes may close it and go on with more blocks) and, when the part reads, checks what
// the table model promises: fragments of tables, rows and cells within the count of
// their container's items and in order, and tables nested no deeper than the limit.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz_checks.h"
#include "oxml/body/document_part.h"
#include "oxml/table/table.h"

namespace table_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

constexpr size_t kMaxInput = 1 << 18;

constexpr std::string_view kHead =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:tbl>";
constexpr std::string_view kTail = "</w:tbl></w:body></w:document>";

using tavro::fuzzing::check;

void check_fragments(const CompactVector<TableFragment>& list, size_t items) {
  for (size_t i = 0; i < list.size(); ++i) {
    check(list[i].position <= items);
    check(!list[i].xml.empty());
    if (i > 0) check(list[i - 1].position <= list[i].position);
  }
}

void check_table(const CT_Tbl& root) {
  // Tables with their depth, walked without recursion.
  std::vector<std::pair<const CT_Tbl*, size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [t, depth] = pending.back();
    pending.pop_back();
    check(depth <= kMaxTableDepth);
    check_fragments(t->extra_xml, t->rows.size());
    for (const CT_Row& r : t->rows) {
      check_fragments(r.extra_xml, r.cells.size());
      for (const CT_Tc& c : r.cells) {
        check_fragments(c.extra_xml, c.content.size());
        for (const CellItem& item : c.content)
          if (const CT_Tbl* inner = std::get_if<CT_Tbl>(&item)) pending.emplace_back(inner, depth + 1);
      }
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string part(kHead);
  part.append(reinterpret_cast<const char*>(data), size);
  part.append(kTail);
  auto doc = read_document_part(part);
  if (!doc) return 0;
  for (const BodyItem& item : doc->body.items)
    if (const CT_Tbl* t = std::get_if<CT_Tbl>(&item)) check_table(*t);
  return 0;
}

}  // namespace table_fuzzer
