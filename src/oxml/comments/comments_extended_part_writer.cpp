// Tested by tests/cpp/oxml/comments/comments_extended_part_test.cpp.
#include "oxml/comments/comments_extended_part_writer.h"

#include <algorithm>
#include <string_view>

#include "oxml/common/detail/positioned_fragments.h"
#include "oxml/common/namespaces.h"
#include "xml/event.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Serialises the model to one XML string: the root tag, the entries interleaved with the retained
// raw children, then the end tag. The prefixes bound to the Word 2012 namespace at the root are
// worked out once and passed to each entry, which uses them to keep done from appearing twice.
void write_entry(xml::Writer& writer, const CommentExEntry& entry, const CommentPrefixList& root_w15) {
  writer.begin_tag(CommentExEntry::kXmlName);
  writer.attribute("w15:paraId", entry.para_id);
  if (entry.para_id_parent) writer.attribute("w15:paraIdParent", *entry.para_id_parent);
  if (entry.done) writer.attribute("w15:done", *entry.done ? "1" : "0");
  const CommentPrefixList w15 = entry.done ? extend_prefix_list(entry.extra_attributes, root_w15, kWord2012Namespace)
                                    : CommentPrefixList{};
  for (const auto& [name, value] : entry.extra_attributes) {
    // If done was read as "maybe" and the model's done is later set, the old text still sits in
    // the extras, and writing both would repeat the attribute. A done without a colon is in no
    // namespace, so it is kept.
    if (entry.done && xml::local_name(name) == "done" && name.find(':') != std::string::npos &&
        std::find(w15.begin(), w15.end(), xml::name_prefix(name)) != w15.end())
      continue;
    writer.attribute(name, value);
  }
  writer.finish_empty();
}

}  // namespace

std::string write_comments_extended_part(const CommentsExtendedPartModel& model) {
  std::string out;
  xml::Writer writer(out);
  writer.declaration();
  writer.begin_tag(CommentsExtendedPartModel::kXmlName);
  writer.attribute("xmlns:w15", kWord2012Namespace);
  // A second xmlns:w15 would make the tag ill-formed.
  for (const auto& [name, value] : model.extra_attributes)
    if (name != "xmlns:w15") writer.attribute(name, value);
  writer.finish_start();
  // Seeded with w15 because the writer declares that prefix itself, whether or not the root's
  // attributes do.
  const CommentPrefixList root_w15 = extend_prefix_list(model.extra_attributes, {"w15"}, kWord2012Namespace);
  // Entries cannot fail to write, so neither can the walk.
  (void)detail::write_with_positioned_fragments(
      writer, model.entries.size(), model.extra_xml, model.extra_xml_positions,
      [&](size_t i) -> Result<void, xml::OxmlError> {
        write_entry(writer, model.entries[i], root_w15);
        return Ok{};
      });
  writer.end(CommentsExtendedPartModel::kXmlName);
  return out;
}

}  // namespace tavro::oxml
