// Tested by tests/cpp/pdf/image_registry_test.cpp.
#include "pdf/detail/image_registry.h"

#include <optional>

#include "core/fnv1a.h"
#include "media/image_info.h"
#include "pdf/detail/compress.h"
#include "pdf/detail/page_walk.h"

namespace tavro::pdf::detail {
namespace {

std::optional<media::ImageInfo> inspect(const text::Image& picture) {
  return media::inspect_image(std::span<const uint8_t>(picture.data.data(), picture.data.size()), picture.format_hint);
}

// A view, not a copy: the vector must stay alive and unchanged while it is used.
std::string_view as_bytes(const std::vector<uint8_t>& v) {
  return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
}

// Whether the hint sends a picture down the JPEG route of the inspection, the only
// part of the hint that can change its result.
bool hint_says_jpeg(std::string_view hint) {
  return hint.find("jpeg") != std::string_view::npos || hint.find("jpg") != std::string_view::npos;
}

// Bytes at each end of a picture that pick its bucket; the full comparison of the
// candidates (a memcmp) settles equality, so a logo on every page is hashed cheaply.
constexpr size_t kKeyBytes = 4096;

// Pictures of up to 8192 bytes are hashed whole; one of 10000 bytes is hashed over bytes 0 to 4095
// and 5904 to 9999. The length is mixed in, and the lowest bit holds the JPEG hint. Pictures that
// differ only in the middle share a key and are told apart by same_content.
uint64_t content_key(const text::Image& image) {
  const std::string_view bytes(reinterpret_cast<const char*>(image.data.data()), image.data.size());
  const uint64_t ends = bytes.size() <= 2 * kKeyBytes
                            ? fnv1a_64(bytes)
                            : fnv1a_64(bytes.substr(0, kKeyBytes)) * 31 + fnv1a_64(bytes.substr(bytes.size() - kKeyBytes));
  return (ends * 31 + bytes.size()) * 2 + (hint_says_jpeg(image.format_hint) ? 1 : 0);
}

// Hints count as equal when they agree on the JPEG route, so "jpg" matches "jpeg" and the picture
// is stored once.
bool same_content(const text::Image& a, const text::Image& b) {
  return a.data == b.data && hint_says_jpeg(a.format_hint) == hint_says_jpeg(b.format_hint);
}

}  // namespace

// Null for an item that is no picture, and for a picture that was empty or failed inspection and
// so was never indexed.
const PdfImage* ImageRegistry::find(uint32_t page, uint32_t ordinal) const {
  const auto it = index.find({page, ordinal});
  return it == index.end() ? nullptr : &images[it->second];
}

ImageRegistry register_images(std::span<const PdfPage> pages, std::span<const PageSummary> summaries,
                              ObjectNumber& next_number) {
  ImageRegistry registry;
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page < summaries.size() && !summaries[page].pictures) continue;
    uint32_t ordinal = 0;
    walk_page_items_with_transform(pages[page].page_items(), text::Transform{},
                                   [&](const text::PageItem& item, const text::Transform&) {
      if (!takes_ordinal(item)) return;
      // Taken before the checks below, so an empty or unreadable picture still uses up its ordinal
      // and the later items keep theirs.
      const uint32_t own = ordinal++;
      const auto* picture = std::get_if<text::Image>(&item);
      if (picture == nullptr || picture->data.empty()) return;
      const std::pair key(static_cast<uint32_t>(page), own);
      // The reference stays good through the rest of this callback, as nothing else is inserted
      // into by_content before candidates is used again.
      std::vector<size_t>& candidates = registry.by_content[content_key(*picture)];
      for (const size_t i : candidates) {
        if (same_content(*registry.images[i].source, *picture)) {
          // A repeated picture only gains an index entry that points to the existing image; no
          // object number is used and nothing is inspected.
          registry.index.emplace(key, i);
          return;
        }
      }
      const std::optional<media::ImageInfo> info = inspect(*picture);
      if (!info) return;
      PdfImage image;
      image.source = picture;
      image.image = next_number++;
      // The mask is a separate object, so its number is reserved now and smask stays 0 for a
      // picture without alpha.
      if (info->alpha) image.smask = next_number++;
      // Both the bucket and the index record the size before the push_back, which is the position
      // the new image gets.
      candidates.push_back(registry.images.size());
      registry.index.emplace(key, registry.images.size());
      registry.images.push_back(image);
    });
  }
  return registry;
}

void write_image_color_space(ObjectWriter& w, std::string_view color_space) {
  w.key("ColorSpace");
  if (color_space == "DeviceGray") {
    w.name("DeviceGray");
  } else if (color_space == "DeviceCMYK") {
    w.name("DeviceCMYK");
  } else {
    w.name("DeviceRGB");
  }
}

// Decodes each picture again from its source and writes one image object, using the numbers
// reserved by register_images.
void write_image_objects(ObjectWriter& w, const ImageRegistry& registry) {
  for (const PdfImage& image : registry.images) {
    std::optional<media::ImageInfo> info = inspect(*image.source);
    if (!info) {
      // Bytes inspect alike every time, so this cannot happen; should it, a blank
      // pixel keeps every reference to the objects valid.
      info.emplace();
      info->samples = {255};
      info->color_space = media::ImageColorSpace::DeviceGray;
      info->width = info->height = 1;
    }
    // A mask number given out at registration needs an object behind it, so missing alpha is
    // filled in as fully opaque. The size_t factor keeps width times height from overflowing in 32
    // bits.
    if (image.smask != 0 && !info->alpha) {
      info->alpha = std::vector<uint8_t>(size_t{info->width} * info->height, 255);
    }
    const std::string_view color_space = media::image_color_space_name(info->color_space);
    // The dictionary entries that pictures and masks share; a mask is itself an image with the
    // same width and height, in DeviceGray.
    const auto common = [&](std::string_view filter, std::string_view space) {
      w.key("Type"); w.name("XObject");
      w.key("Subtype"); w.name("Image");
      w.key("Filter"); w.name(filter);
      w.key("Width"); w.integer(info->width);
      w.key("Height"); w.integer(info->height);
      write_image_color_space(w, space);
      w.key("BitsPerComponent"); w.integer(8);
    };
    // The samples are JPEG data already, which DCTDecode reads directly, so they are stored
    // without being compressed again.
    if (info->pass_through) {
      w.stream_object(image.image, as_bytes(info->samples), [&] { common("DCTDecode", color_space); });
      continue;
    }
    const std::string samples = compress_stream_data(as_bytes(info->samples));
    info->samples = {};
    w.stream_object(image.image, samples, [&] {
      common("FlateDecode", color_space);
      if (image.smask != 0) {
        w.key("SMask");
        w.ref(image.smask);
      }
    });
    if (image.smask != 0) {
      const std::string alpha = compress_stream_data(as_bytes(*info->alpha));
      w.stream_object(image.smask, alpha, [&] { common("FlateDecode", "DeviceGray"); });
    }
  }
}

}  // namespace tavro::pdf::detail
