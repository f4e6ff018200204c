// Tested by tests/cpp/document/revision/revision_resolution_test.cpp.
#include "document/compare/revision_resolution.h"

#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "document/compare/related_story_parts.h"
#include "document/compare/revision_scan.h"
#include "document/compare/revision_transform.h"
#include "document/model/commit_document_edit.h"
#include "document/save/reload_document.h"
#include "document/save/serialize_document.h"
#include "opc/package.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::document {

namespace {

// Resolves the selected revisions on a private copy of the document, the main part first and then
// the related story parts. Each part's text goes through one helper, whose count decides whether
// the part is put back into the package. The copy has to be serialized before that, because the
// helper reads package bytes and not the model. A total of zero returns before the reload, and the
// caller's document is written only by the commit at the end.
struct ResolvedRevisionPart {
  std::string text;
  size_t resolved = 0;
};

Result<ResolvedRevisionPart, DocumentError> resolve_revision_story_part(const WordDocument& copy, const std::string& name,
                                                       bool reject, const RevisionSelection& selection) {
  // The bytes are a view into the copy's package and the scan refers to them, so the package must
  // stay unchanged until the helper returns; the result is an owned string.
  const std::optional<std::string_view> bytes = opc::part_data(copy.package, name);
  if (!bytes) return Err(DocumentError::other("missing revision story part " + name));
  TAVRO_ASSIGN_OR_RETURN(RevisionScan scan, scan_revision_elements(*bytes));
  RevisionResolutionContext context{selection, reject, {}};
  // The text stays empty here, so callers must test the count before they use the text.
  if (scan.revision_count() == 0) return ResolvedRevisionPart{};
  TAVRO_ASSIGN_OR_RETURN(std::string text, resolve_part_revisions(scan, context));
  return ResolvedRevisionPart{std::move(text), context.resolved.size()};
}

}  // namespace

Result<std::vector<std::string>, DocumentError> list_revision_story_parts(const WordDocument& copy) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<RelatedStoryPart> parts, collect_related_story_parts(copy, ComparisonOptions{}));
  std::vector<std::string> names;
  names.reserve(parts.size());
  for (RelatedStoryPart& p : parts) names.push_back(std::move(p.part_name));
  return names;
}

Result<size_t, DocumentError> resolve_document_revisions(WordDocument& document, bool reject,
                                                         const RevisionSelection& selection) {
  WordDocument copy = document;
  TAVRO_TRY(serialize_document_to_package(copy));

  TAVRO_ASSIGN_OR_RETURN(ResolvedRevisionPart main, resolve_revision_story_part(copy, copy.main_part_name, reject, selection));
  size_t total = main.resolved;
  if (main.resolved > 0) {
    auto body = oxml::read_document_part(main.text);
    if (!body) return Err(DocumentError::oxml_in_part(std::move(body).error(), copy.main_part_name));
    // Only the success of the write counts; its output is dropped, and the resolved text itself is
    // stored.
    if (auto written = oxml::write_document_part(*body); !written) {
      return Err(DocumentError::oxml_in_part(std::move(written).error(), copy.main_part_name));
    }
    // The model and the stored bytes share one buffer, so the reload's save finds the
    // part unchanged and keeps the resolved text as it is.
    SharedBytes stored(std::move(main.text));
    // The body gets its handle on the buffer before the next line moves `stored` away.
    copy.body = TrackedPart<oxml::DocumentBody>::as_read(std::move(*body), stored);
    opc::put_part(copy.package, copy.main_part_name, std::move(stored));
  }

  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> stories, list_revision_story_parts(copy));
  for (const std::string& name : stories) {
    TAVRO_ASSIGN_OR_RETURN(ResolvedRevisionPart part, resolve_revision_story_part(copy, name, reject, selection));
    if (part.resolved == 0) continue;
    // Tested by subtraction before the addition, since the sum itself would wrap around unnoticed.
    if (total > std::numeric_limits<size_t>::max() - part.resolved) {
      return Err(DocumentError::other("resolved revision count overflowed"));
    }
    total += part.resolved;
    opc::put_part(copy.package, name, SharedBytes(std::move(part.text)));
  }
  if (total == 0) return size_t{0};

  // The reload consumes the copy and may fail, so the commit comes after it.
  TAVRO_ASSIGN_OR_RETURN(WordDocument reloaded, reload_document_via_package(std::move(copy)));
  commit_document_edit(document, std::move(reloaded));
  return total;
}

}  // namespace tavro::document
