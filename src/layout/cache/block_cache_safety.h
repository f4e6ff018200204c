// Which body blocks the output engine may keep laid out between layouts, and the cheap
// fingerprint that is compared before two paragraphs are compared in full.
// Tested by tests/cpp/layout/cache/block_cache_safety_test.cpp.
//
// A block is cache-safe when its layout depends on nothing but its own model, the
// text width, its source id and structure node, and the document-wide inputs that the
// snapshot compares (layout_snapshot.h): no fields, note references, drawings, comment
// marks, bookmarks, hyperlinks, content controls, tracked changes, retained XML or
// section properties, and (checked on the laid-out form) no list number and no floating
// objects. Anything else reads or writes state that other blocks share, and is laid
// out afresh on every layout.
#ifndef TAVRO_LAYOUT_CACHE_BLOCK_CACHE_SAFETY_H_
#define TAVRO_LAYOUT_CACHE_BLOCK_CACHE_SAFETY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "layout/paragraph/laid_out_paragraph.h"
#include "oxml/body/paragraph.h"

namespace tavro::layout {

// The paragraph's model allows keeping its layout (see above). Linear in its runs.
bool paragraph_is_cache_safe(const oxml::CT_P& paragraph);

// The restart cache's test of a body paragraph (restart_cache.h): cache-safe, except
// that it may end a section, hold footnote and endnote references and hold bookmarks.
// Pagination reads the first two, but from what a restart compares anyway: the
// sections with the document-wide inputs, and a note reference shows its note's id,
// whose text must be unchanged too (the notes are compared with the snapshot's). A
// bookmark is let by only when every retained fragment of the paragraph is the
// self-closing bookmark element its marker stands for (the same start or end, id and
// name, in the Word namespace, read back alone as exactly that marker), so that no
// other retained markup hides behind it; a paragraph left unlaid-out on a kept page
// records its bookmarks in the run's registry all the same (register_bookmark_sources).
bool paragraph_is_restart_safe(const oxml::CT_P& paragraph);

// An element's or attribute's name and value pairs of one start tag, as written.
using SafetyAttributes = std::vector<std::pair<std::string_view, std::string_view>>;

// Whether a qualified name is in the Word main namespace: with a prefix, by the
// element's own declaration of it (its value unescaped: the predefined entities and
// character references of scalar values), else only the prefix w; without one, by the
// element's own `xmlns` unless `prefixed_only` (an unprefixed attribute is in none).
bool element_prefix_is_word_namespace(std::string_view qualified, const SafetyAttributes& attributes,
                                      bool prefixed_only);

// The attributes whose local name is `local` and that are in the Word main namespace.
std::size_t count_word_attributes(const SafetyAttributes& attributes, std::string_view local);

// Its laid-out form allows it too: no list number, no floating objects, no markup of
// tracked changes.
bool laid_out_paragraph_is_cache_safe(const LaidOutParagraph& laid);

// FNV-1a over the run count, whether there are paragraph properties, and per run
// whether it has properties and its content (texts with their space flag, tabs,
// breaks with their type, one byte for anything else). Property values do not enter
// it: equal fingerprints only say that a full comparison is worth making.
std::uint64_t paragraph_content_fingerprint(const oxml::CT_P& paragraph);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_BLOCK_CACHE_SAFETY_H_
