// What the open knows about each modelled part, so that a save can tell an unchanged
// part without writing or reading more than it must: the digest of the bytes the model
// was read from, and, where a save needs it, of what the part's writer makes of the
// model as read.
// Tested by tests/cpp/document/model/model_fingerprints_test.cpp.
//
// A save keeps a part's stored bytes when its model still reads from them. For the
// small modelled parts (comments, commentsExtended, the document properties) the open
// records only the digest of the stored bytes. A save whose stored bytes still have it
// reads them again (a small part reads for about what it writes): a model equal to what
// they read as is unchanged; otherwise the writer's output for the model now and for
// the model read again decide, digest against digest. The readers make the same model
// of the same bytes, so that is the model the open read, and the outcome is the one a
// written digest taken at open would give, while an open that is never saved writes
// nothing. Nothing has to mark an edit of these: any edit the writer would put on disk
// changes the output, and an edit that does not change the writer's output cannot be
// lost by keeping the stored bytes. A save that puts new bytes into the package leaves
// the recorded stored digest behind, so that part falls back to comparing its model
// with what its bytes read as.
//
// The large parts (body, styles, numbering, settings) are TrackedParts
// (tracked_part.h) instead: the open records only the digest of their stored bytes,
// an untouched one needs no write at all, and the first edit takes the written digest
// of the value as read through written_digest_of below (the value as read is gone
// after it), so that PartFingerprint then decides.
//
// Digests are 128 bits (two independent 64-bit lanes), for change detection, not
// against an adversary: the writer's output is the document's own model.
//
//   record_model_fingerprints(document);  // at open, once the models are read
//   if (fingerprint_holds(edit_fingerprint(part), stored, written)) { /* keep */ }
//
// Cost: one pass over each small modelled part's stored bytes at open.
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

// One tracked part as the open found it, once edited.
struct PartFingerprint {
  ContentDigest stored;   // of the part's bytes in the package
  ContentDigest written;  // of the writer's output for the model read from them
  friend bool operator==(const PartFingerprint&, const PartFingerprint&) = default;
};

// The digest of each small modelled part's stored bytes; absent where the part was
// missing or not modelled (such a part is compared by reading it again).
struct ModelFingerprints {
  std::optional<ContentDigest> comments;
  std::optional<ContentDigest> comments_extended;
  std::optional<ContentDigest> core_properties;
  std::optional<ContentDigest> app_properties;
  std::optional<ContentDigest> custom_properties;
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

// Records the stored digest of every small modelled part, replacing what was recorded
// before. Called by the open once every model is read.
void record_model_fingerprints(WordDocument& document);

// True when `fingerprint` is present, `stored` (the part's bytes in the package now)
// has its stored digest and `written` (the writer's output for the model now) its
// written digest: the stored bytes still hold the model. False otherwise, also for a
// missing part.
bool fingerprint_holds(const std::optional<PartFingerprint>& fingerprint, std::optional<std::string_view> stored,
                       std::string_view written);

// True when `fingerprint` is present and `stored` has its stored digest: the writer's
// output then decides, without a second read of the part.
bool fingerprint_applies(const std::optional<PartFingerprint>& fingerprint, std::optional<std::string_view> stored);

// True when `recorded` is present and `stored` has that digest: the stored bytes are
// still those the open read the model from.
bool stored_digest_holds(const std::optional<ContentDigest>& recorded, std::optional<std::string_view> stored);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_MODEL_FINGERPRINTS_H_
