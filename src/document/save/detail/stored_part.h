// Whether a part as the package stores it still holds its model: the save's test of
// "changed" for every modelled part.
//
// Where an edit of a tracked part left a fingerprint that still matches the stored
// bytes, the model is written and its output's digest decides
// (document/model/model_fingerprints.h); otherwise the stored bytes are read again and
// compared with the model, and for a small part still holding the bytes the open read
// it from, the writer's output for the two models decides where they differ.
#ifndef TAVRO_DOCUMENT_SAVE_DETAIL_STORED_PART_H_
#define TAVRO_DOCUMENT_SAVE_DETAIL_STORED_PART_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/model_fingerprints.h"
#include "document/model/tracked_part.h"
#include "opc/package.h"

namespace tavro::document::detail {

// True when the package holds bytes for `name` and `read` turns them into a model equal
// to `model`; false when the part is missing or does not read. One read of the part.
template <class Model, class Reader>
bool stored_part_reads_as(const opc::Package& package, std::string_view name, const Model& model, Reader read) {
  const std::optional<std::string_view> bytes = opc::part_data(package, name);
  if (!bytes) return false;
  auto stored = read(*bytes);
  return stored.ok() && *stored == model;
}

// A writer's output as a Result, for the writers that cannot fail and those that can.
inline Result<std::string, DocumentError> written_part(std::string bytes) { return bytes; }
template <class E>
Result<std::string, DocumentError> written_part(Result<std::string, E> bytes) {
  if (!bytes) return Err(DocumentError(std::move(bytes).error()));
  return std::move(*bytes);
}

// The bytes to store for the part `name` holding `model`: nothing when the stored bytes
// still hold it, else the writer's output. Errors: the writer's, when the part changed.
template <class Model, class Reader, class Writer>
Result<std::optional<std::string>, DocumentError> changed_part_bytes(const opc::Package& package,
                                                                     std::string_view name,
                                                                     const std::optional<PartFingerprint>& fingerprint,
                                                                     const Model& model, Reader read, Writer write) {
  const std::optional<std::string_view> stored = opc::part_data(package, name);
  if (!fingerprint_applies(fingerprint, stored) && stored_part_reads_as(package, name, model, read))
    return std::optional<std::string>();
  TAVRO_ASSIGN_OR_RETURN(std::string written, written_part(write(model)));
  if (fingerprint_holds(fingerprint, stored, written)) return std::optional<std::string>();
  return std::optional<std::string>(std::move(written));
}

// The same for a small modelled part, whose stored digest the open recorded as
// `recorded` (absent: none). Stored bytes that still have it read as the model the open
// read from them, so the writer's output for that model and for `model` decides, as a
// written digest taken at open would have; a model equal to it writes alike and is
// kept without a write.
template <class Model, class Reader, class Writer>
Result<std::optional<std::string>, DocumentError> changed_part_bytes(const opc::Package& package,
                                                                     std::string_view name,
                                                                     const std::optional<ContentDigest>& recorded,
                                                                     const Model& model, Reader read, Writer write) {
  const std::optional<std::string_view> stored = opc::part_data(package, name);
  std::optional<decltype(read(*stored))> as_read;
  if (stored) {
    as_read.emplace(read(*stored));
    if (as_read->ok() && **as_read == model) return std::optional<std::string>();
  }
  TAVRO_ASSIGN_OR_RETURN(std::string written, written_part(write(model)));
  if (as_read && as_read->ok() && stored_digest_holds(recorded, stored)) {
    // A model read that does not write leaves nothing to compare with, as at open.
    const auto written_as_read = written_part(write(**as_read));
    if (written_as_read.ok() && digest_bytes(*written_as_read) == digest_bytes(written))
      return std::optional<std::string>();
  }
  return std::optional<std::string>(std::move(written));
}

// The same for a tracked part: an untouched one whose stored bytes are still those it
// was read from is kept without a write.
template <class Model, class Reader, class Writer>
Result<std::optional<std::string>, DocumentError> changed_part_bytes(const opc::Package& package,
                                                                     std::string_view name,
                                                                     const TrackedPart<Model>& part, Reader read,
                                                                     Writer write) {
  if (keeps_stored_bytes(part, opc::part_data(package, name))) return std::optional<std::string>();
  return changed_part_bytes(package, name, edit_fingerprint(part), *part, read, write);
}

// True when the stored bytes of `name` still hold `model` (a model that does not write
// counts as changed where the fingerprint decides).
template <class Model, class Reader, class Writer>
bool stored_part_holds(const opc::Package& package, std::string_view name,
                       const std::optional<ContentDigest>& fingerprint, const Model& model, Reader read,
                       Writer write) {
  auto changed = changed_part_bytes(package, name, fingerprint, model, read, write);
  return changed.ok() && !changed->has_value();
}

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_SAVE_DETAIL_STORED_PART_H_
