// What the open knows about each modelled part, so that a save can tell an unchanged
// part without reading its stored bytes again: the fingerprint of the bytes the model
// was read from, and of what the part's writer makes of the model as read.
// Tested by tests/cpp/document/model/model_fingerprints_test.cpp.
//
// A save keeps a part's stored bytes when its model still reads from them. Reading the
// part again to find that out costs as much as the open did; writing the model costs a
// fraction of it. So the open records, per small modelled part (comments,
// commentsExtended, the document properties), a digest of the stored bytes and a
// digest of the writer's output for the model it read. At save time a part whose
// stored bytes still have their digest, and whose model still writes to the recorded
// output, is unchanged: writing it would give exactly what writing the model as read
// gives, and the stored bytes read as that model. Nothing has to mark an edit of these:
// any edit the writer would put on disk changes the output and so the digest, and an
// edit that does not change the writer's output cannot be lost by keeping the stored
// bytes. A save that puts new bytes into the package leaves the recorded stored digest
// behind, so that part falls back to reading its bytes again.
//
// The large parts (body, styles, numbering, settings) are TrackedParts
// (tracked_part.h) instead: the open records only the digest of their stored bytes,
// an untouched one needs no write at all, and the first edit takes the written digest
// of the value as read through written_digest_of below, so the same rule then applies.
//
// Digests are 128 bits (two independent 64-bit lanes), for change detection, not
// against an adversary: the writer's output is the document's own model.
//
//   record_model_fingerprints(document);  // at open, once the models are read
//   if (fingerprint_holds(document.fingerprints.comments, stored, written)) { /* keep */ }
//
// Cost: one write of each small modelled part and one pass over its stored bytes at
// open; the same at save.
#ifndef TAVRO_DOCUMENT_MODEL_MODEL_FINGERPRINTS_H_
#define TAVRO_DOCUMENT_MODEL_MODEL_FINGERPRINTS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro::oxml {
struct DocumentBody;
struct CT_Styles;
struct CT_Numbering;
struct CT_Settings;
struct CommentsPartModel;
struct CoreProperties;
struct AppProperties;
struct CustomProperties;
}  // namespace tavro::oxml

namespace tavro::document {

struct WordDocument;

// A 128-bit digest of a byte string; equal inputs give equal digests.
struct ContentDigest {
  uint64_t low = 0;
  uint64_t high = 0;
  friend bool operator==(const ContentDigest&, const ContentDigest&) = default;
};

// The digest of `bytes`. Linear in their length; no allocation.
ContentDigest digest_bytes(std::string_view bytes);

// One modelled part as the open found it.
struct PartFingerprint {
  ContentDigest stored;   // of the part's bytes in the package
  ContentDigest written;  // of the writer's output for the model read from them
  friend bool operator==(const PartFingerprint&, const PartFingerprint&) = default;
};

// A fingerprint per small modelled part; absent where the part was missing, not
// modelled, or its model did not write (such a part is compared by reading it again).
struct ModelFingerprints {
  std::optional<PartFingerprint> comments;
  std::optional<PartFingerprint> comments_extended;
  std::optional<PartFingerprint> core_properties;
  std::optional<PartFingerprint> app_properties;
  std::optional<PartFingerprint> custom_properties;
  // A cache of what the parts were, not part of what the document is: two documents
  // with equal parts and models are equal however their fingerprints were taken.
  friend bool operator==(const ModelFingerprints&, const ModelFingerprints&) { return true; }
};

// The digest of the part writer's output for `model`; nothing when it does not write.
// One write of the model.
std::optional<ContentDigest> written_digest_of(const oxml::DocumentBody& model);
std::optional<ContentDigest> written_digest_of(const oxml::CT_Styles& model);
std::optional<ContentDigest> written_digest_of(const oxml::CT_Numbering& model);
std::optional<ContentDigest> written_digest_of(const oxml::CT_Settings& model);

// The fingerprint of a part whose bytes are `stored`, for the model read from them;
// nothing when the model does not write. A function of the bytes alone (the readers
// make the same model of the same bytes), so it may be made wherever the part is read.
std::optional<PartFingerprint> fingerprint_of_read(std::string_view stored, const oxml::CommentsPartModel& model);
std::optional<PartFingerprint> fingerprint_of_read(std::string_view stored, const oxml::CoreProperties& model);
std::optional<PartFingerprint> fingerprint_of_read(std::string_view stored, const oxml::AppProperties& model);
std::optional<PartFingerprint> fingerprint_of_read(std::string_view stored, const oxml::CustomProperties& model);

// A fingerprint made before the open records them, of the bytes `stored` (by address
// and size, as the package holds them); empty: none made.
struct FingerprintAhead {
  std::string_view stored;
  std::optional<PartFingerprint> fingerprint;
};
struct FingerprintsAhead {
  FingerprintAhead comments;
  FingerprintAhead core_properties;
  FingerprintAhead app_properties;
  FingerprintAhead custom_properties;
};

// Records the fingerprint of every small modelled part whose model writes, replacing what
// was recorded before. Called by the open once every model is read; a fingerprint made
// ahead of the very bytes a part holds is taken instead of writing its model again.
void record_model_fingerprints(WordDocument& document, const FingerprintsAhead& ahead = {});

// True when `fingerprint` is present, `stored` (the part's bytes in the package now)
// has its stored digest and `written` (the writer's output for the model now) its
// written digest: the stored bytes still hold the model. False otherwise, also for a
// missing part.
bool fingerprint_holds(const std::optional<PartFingerprint>& fingerprint, std::optional<std::string_view> stored,
                       std::string_view written);

// True when `fingerprint` is present and `stored` has its stored digest: the writer's
// output then decides, without a second read of the part.
bool fingerprint_applies(const std::optional<PartFingerprint>& fingerprint, std::optional<std::string_view> stored);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_MODEL_FINGERPRINTS_H_
