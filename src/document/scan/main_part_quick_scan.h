// The shortcut that spares the identifier inventory a second full pass over a main
// document part that the body reader has just read.
// Tested by tests/cpp/document/scan/main_part_quick_scan_test.cpp.
//
// The inventory's pass over a story part learns three things: whether the part reads
// as namespace-resolved XML to its end, the ids of its id-carrying elements, and (for
// the main part) how many section-properties tags stand under paragraph properties.
// For a main part that oxml::read_document_part read without error, most parts give
// the plainest answer to all three (reads whole, no ids, no such section), and a few
// searches for names show it without tokenizing the part again:
//   - that reader read the whole part through an xml::Reader with the settings
//     xml::NsReader uses, to the end of input, and fails on every error of that
//     reader; its one shortcut, skipping an element byte-identical to one read before,
//     keeps to the nesting limit. What xml::NsReader checks beyond the reader is
//     confined to tags whose attributes contain "xmlns": the root's start tag is read
//     here with xml::NsReader, and "xmlns" anywhere after it declines the shortcut.
//   - a tag with one of the id-carrying local names holds that name in its bytes: the
//     name nowhere in the part means no such tag.
//   - that reader accepts a part only when its root closes with nothing after it, and
//     end tags must match their start tags, so every element closes with an end tag
//     that repeats its name: a section-properties tag under paragraph properties is
//     followed somewhere by the bytes "pPr". No "pPr" after the first "sectPr" means
//     no such tag.
// Anything else (a name found in a comment, in text or in a real tag alike) declines,
// and the caller runs its exact pass.
//
// Cost: one search for all the names over the part (document/scan/markup_name_search.h),
// which stops at the first name that declines, and the reading of the root's start
// tag; no allocation.
//
//   const std::string_view names[] = {"bookmarkStart", "docPr"};
//   if (main_part_quick_scan_applies(bytes, names)) ...  // reads whole, no ids
#ifndef TAVRO_DOCUMENT_SCAN_MAIN_PART_QUICK_SCAN_H_
#define TAVRO_DOCUMENT_SCAN_MAIN_PART_QUICK_SCAN_H_

#include <span>
#include <string_view>

namespace tavro::document {

// True when `part`, a main document part that oxml::read_document_part read without
// error, is shown (as above) to read whole with xml::NsReader, to hold no tag whose
// local name is one of `id_element_names`, and no tag with local name sectPr whose
// parent's local name is pPr. False says nothing: the exact pass must decide.
// Called on a part that reader did not accept, a true result proves nothing. More than
// five names give false.
[[nodiscard]] bool main_part_quick_scan_applies(std::string_view part,
                                                std::span<const std::string_view> id_element_names);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SCAN_MAIN_PART_QUICK_SCAN_H_
