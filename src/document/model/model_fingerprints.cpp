// Tested by tests/cpp/document/model/model_fingerprints_test.cpp.
//
// The digest runs four multiply-rotate lanes with odd constants over the input, one
// 8-byte word per lane per 32-byte step (the tail padded with zeros, the length mixed
// in), then crosses the lanes through the 64-bit finaliser of MurmurHash3, so that
// every input bit reaches both halves.
#include "document/model/model_fingerprints.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "document/model/word_document.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/numbering/numbering_writer.h"
#include "oxml/settings/settings_writer.h"
#include "oxml/styles/styles_writer.h"

namespace tavro::document {
namespace {

constexpr uint64_t kLowLaneFactor = 0x9E3779B97F4A7C15ull;   // 2^64 / golden ratio, odd
constexpr uint64_t kHighLaneFactor = 0xC2B2AE3D27D4EB4Full;  // an odd 64-bit prime
constexpr uint64_t kLowLaneSeed = 0x243F6A8885A308D3ull;     // the fraction of pi
constexpr uint64_t kHighLaneSeed = 0x13198A2E03707344ull;
constexpr uint64_t kThirdLaneSeed = 0xA4093822299F31D0ull;   // pi, further on
constexpr uint64_t kFourthLaneSeed = 0x082EFA98EC4E6C89ull;

constexpr uint64_t rotate_left(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

constexpr uint64_t finalise(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

// The bytes of a modelled part as the package holds them now, when it holds them and
// the part was modelled rather than kept as read.
std::optional<std::string_view> modelled_bytes(const WordDocument& document, const std::optional<std::string>& name) {
  if (!name || !check_part_editable(document, *name).ok()) return std::nullopt;
  return opc::part_data(document.package, *name);
}

template <class E>
std::optional<std::string_view> written_view(const Result<std::string, E>& written) {
  if (!written) return std::nullopt;
  return std::string_view(*written);
}

// The digest of the bytes a model was read from, or nothing when there is no model or
// the part is not there.
template <class Model>
std::optional<ContentDigest> stored_digest_of(const WordDocument& document, const std::optional<std::string>& name,
                                              const std::optional<Model>& model) {
  if (!model) return std::nullopt;
  const std::optional<std::string_view> stored = modelled_bytes(document, name);
  if (!stored) return std::nullopt;
  return digest_bytes(*stored);
}

template <class Written>
std::optional<ContentDigest> digest_of_written(const Written& written) {
  const std::optional<std::string_view> view = written_view(written);
  if (!view) return std::nullopt;
  return digest_bytes(*view);
}

}  // namespace

ContentDigest digest_bytes(std::string_view bytes) {
  // Four independent lanes take one word each per 32-byte step, so their multiplies
  // overlap instead of waiting on one another; the stored parts of a large document are
  // digested at every open and save.
  uint64_t lane[4] = {kLowLaneSeed ^ bytes.size(), kHighLaneSeed + bytes.size(), kThirdLaneSeed ^ bytes.size(),
                      kFourthLaneSeed + bytes.size()};
  const auto mix = [&lane](size_t i, uint64_t word) {
    lane[i] = rotate_left((lane[i] ^ word) * (i % 2 == 0 ? kLowLaneFactor : kHighLaneFactor), 31 - 4 * int(i));
  };
  const char* data = bytes.data();
  size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    uint64_t words[4];
    std::memcpy(words, data + at, 32);
    mix(0, words[0]);
    mix(1, words[1]);
    mix(2, words[2]);
    mix(3, words[3]);
  }
  // The tail, word by word into the lanes in turn, the last word padded with zeros.
  for (size_t i = 0; at < bytes.size(); at += 8, ++i) {
    uint64_t word = 0;
    std::memcpy(&word, data + at, std::min<size_t>(8, bytes.size() - at));
    mix(i, word);
  }
  const uint64_t a = finalise(lane[0] + rotate_left(lane[2], 23));
  const uint64_t b = finalise(lane[1] ^ rotate_left(lane[3], 41));
  const uint64_t c = finalise(lane[2] ^ lane[0]);
  const uint64_t d = finalise(lane[3] + lane[1]);
  const uint64_t low = a ^ rotate_left(d, 29);
  const uint64_t high = b + rotate_left(c, 13);
  return ContentDigest{low ^ rotate_left(high, 17), high + low};
}

std::optional<ContentDigest> written_digest_of(const oxml::DocumentBody& model) {
  return digest_of_written(oxml::write_document_part(model));
}
std::optional<ContentDigest> written_digest_of(const oxml::CT_Styles& model) {
  return digest_of_written(oxml::write_styles_part(model));
}
std::optional<ContentDigest> written_digest_of(const oxml::CT_Numbering& model) {
  return digest_of_written(oxml::write_numbering_part(model));
}
std::optional<ContentDigest> written_digest_of(const oxml::CT_Settings& model) {
  return digest_of_written(oxml::write_settings_part(model));
}

void record_model_fingerprints(WordDocument& document) {
  ModelFingerprints& f = document.fingerprints;
  f.comments = stored_digest_of(document, document.comments_part_name, document.comments);
  f.comments_extended = stored_digest_of(document, document.comments_extended_part_name, document.comments_extended);
  f.core_properties = stored_digest_of(document, document.core_properties_part_name, document.core_properties);
  f.app_properties = stored_digest_of(document, document.app_properties_part_name, document.app_properties);
  f.custom_properties = stored_digest_of(document, document.custom_properties_part_name, document.custom_properties);
}

bool fingerprint_applies(const std::optional<PartFingerprint>& fingerprint, std::optional<std::string_view> stored) {
  return fingerprint && stored && digest_bytes(*stored) == fingerprint->stored;
}

bool stored_digest_holds(const std::optional<ContentDigest>& recorded, std::optional<std::string_view> stored) {
  return recorded && stored && digest_bytes(*stored) == *recorded;
}

bool fingerprint_holds(const std::optional<PartFingerprint>& fingerprint, std::optional<std::string_view> stored,
                       std::string_view written) {
  return fingerprint_applies(fingerprint, stored) && digest_bytes(written) == fingerprint->written;
}

}  // namespace tavro::document
