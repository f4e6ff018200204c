// ImageTable: the images of a layout run by a key derived from their bytes, so that a
// picture several relationships point at is embedded once; each image key of the
// layout input maps to the key of its bytes.
// Tested by tests/cpp/layout/flow/image_table_test.cpp.
//
// The key is the FNV-1a hash of the bytes, raised by one while another content holds
// it; the input's keys are visited in byte order so that colliding contents get the
// same keys on every run. The empty entry (no bytes, no hint) is always present under
// the hash of no bytes, which is also what a lookup of an unknown key gives.
#ifndef TAVRO_LAYOUT_FLOW_IMAGE_TABLE_H_
#define TAVRO_LAYOUT_FLOW_IMAGE_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/fnv1a.h"
#include "core/shared_bytes.h"
#include "layout/input/layout_input.h"

namespace tavro::layout {

struct ImageTableEntry {
  SharedBytes data;
  std::string format_hint;  // the content type the input gave the first key with these bytes
};

struct ImageTable {
  static constexpr std::uint64_t kEmptyKey = kFnv1a64OffsetBasis;
  std::unordered_map<std::string, std::uint64_t> keys_by_relationship;  // input image key -> image key
  std::unordered_map<std::uint64_t, ImageTableEntry> images_by_key;

  // The image key of an input key; kEmptyKey when the table lacks it.
  std::uint64_t key_for(std::string_view input_key) const;
  // The entry of an image key, or the empty entry.
  const ImageTableEntry& entry(std::uint64_t key) const;
};

// Linear in the images' bytes plus a sort of their keys.
ImageTable build_image_table(const std::unordered_map<std::string, LayoutImage>& images);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_IMAGE_TABLE_H_
