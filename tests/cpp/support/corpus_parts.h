// The WordprocessingML parts of the real-document corpus that the property corpus
// checks walk: every main document, template, header, footer and styles part, read
// entry by entry so that one unreadable part leaves the rest of its archive.
#ifndef TAVRO_TESTS_SUPPORT_CORPUS_PARTS_H_
#define TAVRO_TESTS_SUPPORT_CORPUS_PARTS_H_

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/reader.h"
#include "support/corpus_archives.h"

namespace tavro::oxml::testing {

using tavro::testing::CorpusPart;

// Read once and kept for the test program's life; parts above 64 MiB are skipped. None
// when the corpus is absent (a test that needs them begins with
// TAVRO_SKIP_WITHOUT_CORPUS()).
const std::vector<CorpusPart>& corpus_parts();

// Walks `part` keeping the Word prefix scope of every element, and hands each
// non-empty element whose Word local name is one of `names` to `visit` as a captured
// fragment with its parent's scope; the walk goes on after that element. A reader
// error is added to `failures`.
using ContainerVisit = std::function<void(std::string_view local, const std::string& where,
                                          const std::string& bytes, const WordPrefixScope& parent)>;
void walk_containers(const CorpusPart& part, std::initializer_list<std::string_view> names,
                     std::vector<std::string>& failures, const ContainerVisit& visit);

// A captured container opened as its reader expects it: the start tag read, the scope
// with the tag's own declarations applied, and the bindings that complete retained
// fragments. `bytes` must outlive it.
struct OpenedContainer {
  explicit OpenedContainer(std::string_view bytes) : reader(bytes) {}
  xml::Reader reader;
  std::string_view start_tag;  // the start tag's content (name and attributes)
  WordPrefixScope scope;
  std::vector<NamespaceBinding> bindings;
};
// False when the start tag or its declarations do not read.
[[nodiscard]] bool open_container(OpenedContainer& container, const WordPrefixScope& parent);

// Adds the first forty failures to the test, and one that counts them all.
void report_failures(const std::vector<std::string>& failures);

// What a record kept, to be matched off against what its source holds.
struct Kept {
  std::vector<std::string> fragments;                             // retained byte strings
  std::multiset<std::pair<std::string, std::string>> attributes;  // kept attributes

  // Takes the first fragment that begins with the tag `start_tag_raw` (completion may
  // append declarations to the root tag, so the tag's content is compared as written).
  bool take_fragment(std::string_view start_tag_raw);
  // Takes one kept attribute of that name and decoded value.
  bool take_attribute(const std::string& name, const std::string& value);
  // Keeps the extra attributes a record holds, as (name, decoded value).
  void keep_attributes(const std::vector<ExtraAttribute>& list);
  void keep_attributes(const std::vector<ModelledChildAttributes>& list);
  // Takes each attribute of the start tag `tag` but the namespace declarations and
  // those `modelled` names, and adds "<where>: attribute <name> of <owner>" to
  // `missing` for each one not kept.
  void take_attributes(std::string_view tag, const std::function<bool(std::string_view name)>& modelled,
                       std::string_view where, std::string_view owner, std::vector<std::string>& missing);
};

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_SUPPORT_CORPUS_PARTS_H_
