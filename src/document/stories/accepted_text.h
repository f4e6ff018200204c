// The plain text that the text views show of a run, a paragraph or a cell: the
// accepted reading of its tracked changes, so that every view of one paragraph (the
// handles' text, a story item's, a hyperlink's, a comment's) gives the same text.
// Tested by tests/cpp/document/stories/accepted_text_test.cpp.
//
// Text and simple or complex field results as read; a tab as U+0009 and a break of any
// type as U+000A; drawings and note or comment references add nothing. Insertions and
// moves to are part of the text where they stand; deletions, moves from and deleted
// text (w:delText) are not. Runs of inline content controls count at their places.
// What the model keeps only as XML (w:cr, w:sym and the like) adds nothing.
//
// Linear in the paragraph's model. The walk recurses through content controls and
// tracked changes, which the readers nest at most kMaxContentControlDepth and
// kMaxRevisionNesting deep.
//
//   std::string text = accepted_paragraph_text(paragraph);  // "kept inserted"
#ifndef TAVRO_DOCUMENT_STORIES_ACCEPTED_TEXT_H_
#define TAVRO_DOCUMENT_STORIES_ACCEPTED_TEXT_H_

#include <string>

#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"

namespace tavro::document {

// The text of one run's content (a deleted-text item adds nothing).
[[nodiscard]] std::string accepted_run_text(const oxml::RunContentList& content);

// The text of a paragraph: its runs, its inline content controls and the insertions
// and moves to among them, in document order, joined without separators.
[[nodiscard]] std::string accepted_paragraph_text(const oxml::CT_P& paragraph);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_ACCEPTED_TEXT_H_
