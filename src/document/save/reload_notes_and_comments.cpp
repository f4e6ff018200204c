// Tested by tests/cpp/document/save/reload_notes_and_comments_test.cpp.
#include "document/save/reload_notes_and_comments.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/str_cat.h"
#include "document/save/notes_and_comments_parts.h"
#include "document/save/notes_part_update.h"
#include "oxml/comments/comments_part.h"
#include "oxml/notes/notes_part.h"

namespace tavro::document {
namespace {

std::optional<SharedBytes> stored_share(const opc::Package& package, const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return opc::shared_part_data(package, *name);
}

// The id of the first entry where the two lists differ; nothing when they are equal.
template <class Entry>
std::optional<int32_t> first_differing_id(const std::vector<Entry>& model, const std::vector<Entry>& stored) {
  const size_t common = std::min(model.size(), stored.size());
  for (size_t i = 0; i < common; ++i)
    if (!(model[i] == stored[i])) return model[i].id;
  if (model.size() > common) return model[common].id;
  if (stored.size() > common) return stored[common].id;
  return std::nullopt;
}

// Whether writing the model would give the stored bytes again. The writers cannot
// express every difference between two models (a paragraph-id list shorter than the
// paragraphs, a derived bookmark marker), so a model that differs from the part read
// back may still be exactly what the part holds: then nothing was dropped, whether the
// writer ran and wrote those bytes again or was passed over because they would not
// change. Only asked when the models differ.
bool writes_stored_bytes(const Result<std::string, DocumentError>& written, std::string_view stored) {
  return written.ok() && *written == stored;
}

DocumentError dropped_edit_error(std::string_view entry, std::optional<int32_t> id, std::string_view part) {
  if (!id) return DocumentError::other(str_cat({"the ", part, " part was changed but not written"}));
  return DocumentError::other(
      str_cat({entry, " ", std::to_string(*id), " was changed but the ", part, " part was not written"}));
}

Result<void, DocumentError> reload_footnotes(WordDocument& document, const std::optional<SharedBytes>& before) {
  if (!document.footnotes_part_name) return Ok{};
  const std::string& name = *document.footnotes_part_name;
  const std::optional<std::string_view> now = opc::part_data(document.package, name);
  if (!now) {
    if (!document.footnotes.empty()) return Err(dropped_edit_error("footnote", document.footnotes.front().id, "footnotes"));
    return Ok{};
  }
  const bool untouched = before && *before == *now;
  // The part did not read at open, so its model is empty by design; it keeps its
  // bytes, and edits were refused by check_footnotes_editable.
  if (untouched && document.footnotes_read_error) return Ok{};
  auto stored = oxml::read_notes_part(*now);
  if (!stored) return Err(DocumentError::oxml_in_part(std::move(stored).error(), name));
  if (untouched) {
    if (std::optional<int32_t> id = first_differing_id(document.footnotes, stored->notes);
        id && !writes_stored_bytes(update_notes_part_xml(*now, document.footnotes), *now))
      return Err(dropped_edit_error("footnote", id, "footnotes"));
  }
  document.footnotes = std::move(stored->notes);
  document.footnotes_read_error.reset();
  document.footnotes_modified = false;
  return Ok{};
}

Result<void, DocumentError> reload_comments(WordDocument& document, const std::optional<SharedBytes>& before) {
  if (!document.comments_part_name) return Ok{};
  const std::string& name = *document.comments_part_name;
  const std::optional<std::string_view> now = opc::part_data(document.package, name);
  if (!now) {
    if (document.comments && !document.comments->comments.empty())
      return Err(dropped_edit_error("comment", document.comments->comments.front().id, "comments"));
    return Ok{};
  }
  auto stored = oxml::read_comments_part(*now);
  if (!stored) return Err(DocumentError::oxml_in_part(std::move(stored).error(), name));
  if (before && *before == *now && document.comments && *document.comments != *stored &&
      !writes_stored_bytes(serialize_comments_part(*document.comments), *now))
    return Err(dropped_edit_error("comment", first_differing_id(document.comments->comments, stored->comments),
                                  "comments"));
  document.comments = std::move(*stored);
  document.comments_modified = false;
  return Ok{};
}

}  // namespace

NotesAndCommentsSnapshot snapshot_notes_and_comments(const WordDocument& document) {
  return NotesAndCommentsSnapshot{stored_share(document.package, document.footnotes_part_name),
                                  stored_share(document.package, document.comments_part_name)};
}

Result<void, DocumentError> reload_notes_and_comments_models(WordDocument& document,
                                                             const NotesAndCommentsSnapshot& before) {
  TAVRO_TRY(reload_footnotes(document, before.footnotes));
  return reload_comments(document, before.comments);
}

}  // namespace tavro::document
