// Drives the main document part reader over arbitrary bytes and, when a read succeeds,
// applies one font change to every direct run and one paragraph-format change to every
// paragraph of the body (block paragraph order), cycling through a table that holds
// clearing changes, extremes and values the Python layer refuses (which must saturate,
// never wrap). What the edited model says of each run and paragraph must be what it
// says after the body is written and read again: formatting survives a save, on plain
// runs and on the runs that stand for fields alike (see the field_runs seed).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "document/edit/block_navigation.h"
#include "document/edit/formatting.h"
#include "fuzz_checks.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace formatting_fuzzer {

using namespace tavro;
using namespace tavro::document;

using tavro::fuzzing::check;
using tavro::fuzzing::kMaxInput;  // every paragraph is found from the start: keep inputs small

constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();

const std::vector<FontChange>& font_changes() {
  static const std::vector<FontChange> changes = {
      FontNameChange{"Arial"},
      FontNameChange{"<&\"'>"},
      FontNameChange{},
      FontSizeChange{10.5},
      FontSizeChange{std::nan("")},
      FontSizeChange{1e300},
      FontSizeChange{-1.0},
      FontSizeChange{},
      FontColorChange{"FF8000"},
      FontColorChange{"auto"},
      FontColorChange{},
      FontFlagChange{FontFlag::Bold, false},
      FontFlagChange{FontFlag::Italic, true},
      FontFlagChange{FontFlag::Strike, std::nullopt},
      FontUnderlineChange{0},
      FontUnderlineChange{6},
      FontUnderlineChange{11},
      FontUnderlineChange{5},
      FontUnderlineChange{},
  };
  return changes;
}

const std::vector<ParagraphFormatChange>& paragraph_changes() {
  static const std::vector<ParagraphFormatChange> changes = {
      AlignmentChange{3},
      AlignmentChange{kClearAlignment},
      ParagraphLengthChange{ParagraphLength::SpaceBefore, 1},
      ParagraphLengthChange{ParagraphLength::LeftIndent, kI64Max},
      ParagraphLengthChange{ParagraphLength::RightIndent, std::nullopt},
      FirstLineIndentChange{-457200},
      FirstLineIndentChange{kI64Min},
      FirstLineIndentChange{},
      LineHeightChange{152400},
      LineHeightChange{kI64Max},
      LineHeightChange{},
      LineMultipleChange{1.15},
      LineMultipleChange{std::numeric_limits<double>::infinity()},
      ParagraphFlagChange{ParagraphFlag::KeepWithNext, true},
      ParagraphFlagChange{ParagraphFlag::WidowControl, false},
      ParagraphFlagChange{ParagraphFlag::PageBreakBefore, std::nullopt},
  };
  return changes;
}

struct Seen {
  std::vector<ParagraphFormatSnapshot> paragraphs;
  std::vector<FontSnapshot> runs;
};

Seen snapshots(const std::vector<oxml::BodyItem>& items) {
  Seen seen;
  for (const oxml::CT_P* paragraph : collect_block_paragraphs(items)) {
    seen.paragraphs.push_back(paragraph_format_snapshot(*paragraph));
    for (const oxml::CT_R& run : paragraph->runs) seen.runs.push_back(font_snapshot(run));
  }
  return seen;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto body = oxml::read_document_part(bytes);
  if (!body) return 0;
  // The reader takes characters that the writer refuses (a raw control character in an
  // attribute value); a body that cannot be written unedited says nothing about the
  // formatting.
  if (!oxml::write_document_part(*body).ok()) return 0;
  std::vector<oxml::BodyItem>& items = body->body.items;
  const size_t offset = size == 0 ? 0 : data[0];
  size_t edits = offset;
  for (size_t i = 0; oxml::CT_P* paragraph = nth_block_paragraph_mut(items, i); ++i) {
    apply_paragraph_format_change(*paragraph, paragraph_changes()[(offset + i) % paragraph_changes().size()]);
    for (oxml::CT_R& run : paragraph->runs) apply_font_change(run, font_changes()[edits++ % font_changes().size()]);
  }
  const Seen edited = snapshots(items);

  auto written = oxml::write_document_part(*body);
  check(written.ok());
  auto again = oxml::read_document_part(*written);
  check(again.ok());
  const Seen read_back = snapshots(again->body.items);
  check(read_back.paragraphs == edited.paragraphs);
  check(read_back.runs == edited.runs);
  return 0;
}

}  // namespace formatting_fuzzer
