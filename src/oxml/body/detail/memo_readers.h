// The paragraph and run readers, started with a Word prefix memo that serves the scope
// they read in (oxml/body/detail/word_tag_name.h): a reader of many small elements (a
// table of one-paragraph cells) then tells their children's names without a look
// through the scope for every paragraph and run. The same readings as
// read_paragraph_element and read_run.
// Exercised by the table and body tests (tests/cpp/oxml/table/table_test.cpp,
// tests/cpp/oxml/body/document_part_test.cpp) through the readers that hand a memo on.
//
//   detail::read_paragraph_element(reader, ev, child, bindings, detail::memo_for(child, top.scope, top.memo));
#ifndef TAVRO_OXML_BODY_DETAIL_MEMO_READERS_H_
#define TAVRO_OXML_BODY_DETAIL_MEMO_READERS_H_

#include <vector>

#include "core/result.h"
#include "oxml/body/detail/word_tag_name.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// read_paragraph_element, with `memo` serving `scope`; `reading`, when given, is what the
// reading of the scope of `start` left (oxml/common/start_tag_reading.h).
[[nodiscard]] Result<CT_P, xml::OxmlError> read_paragraph_element(xml::Reader& reader, const xml::Event& start,
                                                                const WordPrefixScope& scope,
                                                                const std::vector<NamespaceBinding>& inherited,
                                                                const WordPrefixMemo& memo,
                                                                const StartTagReading* reading = nullptr);

// The same, read into `p`, a fresh paragraph that may stand where the caller keeps it
// (nothing read may move it). After an error `p` holds what was read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_paragraph_element_into(CT_P& p, xml::Reader& reader,
                                                                     const xml::Event& start,
                                                                     const WordPrefixScope& scope,
                                                                     const std::vector<NamespaceBinding>& inherited,
                                                                     const WordPrefixMemo& memo,
                                                                     const StartTagReading* reading = nullptr);

// read_run, with `memo` serving `scope`.
[[nodiscard]] Result<CT_R, xml::OxmlError> read_run(xml::Reader& reader, const WordPrefixScope& scope,
                                                  const WordPrefixMemo& memo);

// The same, read into `run`, a fresh run that may stand where the caller keeps it
// (nothing read may move it). After an error `run` holds what was read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_run_into(CT_R& run, xml::Reader& reader, const WordPrefixScope& scope,
                                                       const WordPrefixMemo& memo);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_MEMO_READERS_H_
