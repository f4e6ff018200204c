// FieldEvaluationContext: what field evaluation reads of one document and the state its
// evaluations share (SEQ counters, the mail-merge cursor), with the constructor that
// indexes the document's bookmarks.
// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
//
// The context borrows the document and the inputs for its whole life: both must
// outlive it and stay unchanged. It shares the bookmark index (with the bookmark texts
// built so far) and the paragraph numbering with every context made from it by
// fresh_context(), which starts the counters and the cursor again.
//
//   FieldEvaluationInputs inputs;
//   FieldEvaluationContext context = build_bookmark_index(document, inputs);
//   FieldEvaluation e = evaluate_field(context, field, paragraphs, position);
//
// One caller at a time: nothing here takes a lock.
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_CONTEXT_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/field/bookmark_index.h"
#include "document/field/field_evaluation_inputs.h"
#include "document/field/field_evaluation_result.h"
#include "document/field/merge_record.h"
#include "document/field/paragraph_numbering.h"
#include "document/model/word_document.h"
#include "oxml/field/field.h"

namespace tavro::document {

// The results of the fields nested in the instruction being evaluated, by the address
// of their Field objects (which do not move while fields are evaluated).
using FieldFrame = std::map<const oxml::Field*, FieldEvaluation>;

// One SEQ counter.
struct SequenceCounter {
  std::optional<int64_t> value;           // the last number shown; none when new or restarted
  std::optional<size_t> restart_anchor;   // position of the heading that last restarted it
  friend bool operator==(const SequenceCounter&, const SequenceCounter&) = default;
};

// (story name, identifier with ASCII letters lower-cased).
using SequenceKey = std::pair<std::string, std::string>;

// The story every evaluated field belongs to.
inline constexpr std::string_view kMainStory = "main";

struct FieldEvaluationContext {
  FieldEvaluationContext(const WordDocument& document, const FieldEvaluationInputs& inputs,
                         std::shared_ptr<const BookmarkIndex> bookmarks)
      : document(document), inputs(inputs), bookmarks(std::move(bookmarks)) {}
  // The inputs are borrowed: a temporary would be gone before the first evaluation.
  FieldEvaluationContext(const WordDocument&, FieldEvaluationInputs&&, std::shared_ptr<const BookmarkIndex>) = delete;

  // A context over the same document, inputs, bookmarks and numbering, with no
  // frames, counters or cursors.
  FieldEvaluationContext fresh_context() const {
    FieldEvaluationContext c(document, inputs, bookmarks);
    c.layout = layout;
    return c;
  }

  const WordDocument& document;
  const FieldEvaluationInputs& inputs;
  std::shared_ptr<const BookmarkIndex> bookmarks;   // never null
  std::shared_ptr<const ParagraphNumbering> layout;  // for REF's number switches; none at first
  std::vector<FieldFrame> frames;                    // one per field being evaluated
  std::map<SequenceKey, SequenceCounter> sequences;
  std::map<std::string, MergeCursor, std::less<>> merge_cursors;  // by story name
  // The positions of the paragraphs at each effective outline level, in order, read on
  // the first SEQ heading restart, for the paragraph list starting at `headings_for`
  // with `headings_count` entries.
  std::map<uint32_t, std::vector<size_t>> outline_headings;
  const oxml::CT_P* const* headings_for = nullptr;
  size_t headings_count = 0;
};

// A context for the document: its body's bookmarks indexed, no layout, no frames,
// counters or cursors. Never fails.
FieldEvaluationContext build_bookmark_index(const WordDocument& document, const FieldEvaluationInputs& inputs);
FieldEvaluationContext build_bookmark_index(const WordDocument&, FieldEvaluationInputs&&) = delete;

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_CONTEXT_H_
