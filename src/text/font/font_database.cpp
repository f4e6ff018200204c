// Tested by tests/cpp/text/font/font_database_test.cpp.
//
// Matching follows the CSS Fonts level 3 font matching algorithm over the faces of one
// family: narrow the set to the nearest stretch (for a normal or narrower request the
// narrower faces first, else the wider ones), then to the nearest style (italic asks
// italic, oblique, normal; oblique asks oblique, italic, normal; normal asks normal,
// oblique, italic), then pick the nearest weight by the CSS rule for weights below 400,
// from 400 to 500, and above 500. Ties keep the face added first.
#include "text/font/font_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <tuple>

#include "text/font/detail/sfnt_reader.h"

namespace tavro::text {

namespace {

const std::string kSansSerif = "Arial";
const std::string kSerif = "Times New Roman";
const std::string kMonospace = "Courier New";

FontStyle to_style(detail::SfntStyle s) {
  switch (s) {
    case detail::SfntStyle::Normal:
      return FontStyle::Normal;
    case detail::SfntStyle::Italic:
      return FontStyle::Italic;
    case detail::SfntStyle::Oblique:
      return FontStyle::Oblique;
  }
  return FontStyle::Normal;
}

// The stretch distance rank: lower is preferred.
int stretch_rank(uint16_t want, uint16_t have) {
  const int d = int(have) - int(want);
  if (d == 0) return 0;
  const bool narrower_first = want <= kStretchNormal;
  const bool toward = narrower_first ? d < 0 : d > 0;
  return toward ? std::abs(d) : 100 + std::abs(d);
}

int style_rank(FontStyle want, FontStyle have) {
  static constexpr FontStyle kOrder[3][3] = {
      {FontStyle::Normal, FontStyle::Oblique, FontStyle::Italic},
      {FontStyle::Italic, FontStyle::Oblique, FontStyle::Normal},
      {FontStyle::Oblique, FontStyle::Italic, FontStyle::Normal},
  };
  const auto& order = kOrder[static_cast<int>(want)];
  for (int i = 0; i < 3; ++i) {
    if (order[i] == have) return i;
  }
  return 3;
}

// Lower is preferred.
long weight_rank(uint16_t want, uint16_t have) {
  const long w = want, h = have;
  if (h == w) return 0;
  if (w >= 400 && w <= 500) {
    if (h > w && h <= 500) return h - w;        // up to 500, ascending
    if (h < w) return 1000 + (w - h);           // then below, descending
    return 2000 + (h - w);                      // then above 500, ascending
  }
  if (w < 400) return h < w ? w - h : 1000 + (h - w);  // below descending, then above
  return h > w ? h - w : 1000 + (w - h);               // above ascending, then below
}

// Reads ranges of an open file for the sfnt reader, keeping each read alive until the
// reader goes.
struct FileReader {
  int fd = -1;
  uint64_t size = 0;
  std::deque<std::string> buffers;
  std::optional<std::string_view> read(uint64_t offset, uint64_t length) {
    if (offset > size || length > size - offset || length > detail::kMaxSfntTableBytes) return std::nullopt;
    std::string buffer(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
      if (n <= 0) return std::nullopt;
      done += static_cast<size_t>(n);
    }
    buffers.push_back(std::move(buffer));
    return std::string_view(buffers.back());
  }
};

}  // namespace

const std::string& FontDatabase::generic_name(GenericFamily g) const {
  switch (g) {
    case GenericFamily::SansSerif:
      return kSansSerif;
    case GenericFamily::Serif:
      return kSerif;
    case GenericFamily::Monospace:
      return kMonospace;
  }
  return kSansSerif;
}

FaceId FontDatabase::add(FaceRecord record) {
  const FaceId id = static_cast<FaceId>(faces_.size());
  record.id = id;
  for (const std::string& family : record.families) {
    std::vector<FaceId>& ids = by_family_[family];
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  }
  faces_.push_back(std::move(record));
  return id;
}

size_t FontDatabase::add_font_data(SharedBytes bytes) {
  const detail::ByteReader read = detail::memory_reader(bytes.view());
  const uint32_t count = detail::sfnt_face_count(read);
  size_t added = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::optional<detail::SfntFace> face = detail::read_sfnt_face(read, i, nullptr);
    if (!face) continue;
    add(FaceRecord{0, std::move(face->families), bytes, {}, i, to_style(face->style), face->weight,
                   face->stretch});
    ++added;
  }
  return added;
}

size_t FontDatabase::add_font_file(const std::string& path) {
  FileReader file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return 0;
  struct stat st {};
  size_t added = 0;
  if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode)) {
    file.size = static_cast<uint64_t>(st.st_size);
    const detail::ByteReader read = [&file](uint64_t offset, uint64_t length) { return file.read(offset, length); };
    const uint32_t count = detail::sfnt_face_count(read);
    for (uint32_t i = 0; i < count; ++i) {
      std::optional<detail::SfntFace> face = detail::read_sfnt_face(read, i, nullptr);
      if (!face) continue;
      add(FaceRecord{0, std::move(face->families), {}, path, i, to_style(face->style), face->weight,
                     face->stretch});
      ++added;
    }
  }
  ::close(file.fd);
  return added;
}

FaceId FontDatabase::add_face_record(const FaceRecord& record, std::vector<std::string> families) {
  FaceRecord copy = record;
  copy.families = std::move(families);
  return add(std::move(copy));
}

std::optional<FaceId> FontDatabase::query(std::span<const FamilyName> families, uint16_t weight,
                                          uint16_t stretch, FontStyle style) const {
  for (const FamilyName& family : families) {
    const std::string& name =
        std::holds_alternative<std::string>(family) ? std::get<std::string>(family)
                                                    : generic_name(std::get<GenericFamily>(family));
    const auto it = by_family_.find(name);
    if (it == by_family_.end() || it->second.empty()) continue;
    std::optional<FaceId> best;
    std::tuple<int, int, long> best_rank{};
    for (const FaceId id : it->second) {
      const FaceRecord& f = faces_[id];
      const std::tuple<int, int, long> rank{stretch_rank(stretch, f.stretch), style_rank(style, f.style),
                                            weight_rank(weight, f.weight)};
      if (!best || rank < best_rank) {
        best = id;
        best_rank = rank;
      }
    }
    return best;
  }
  return std::nullopt;
}

std::vector<std::pair<FaceId, std::vector<std::string>>> next_face_family_names(const FontDatabase& db,
                                                                                FaceId from) {
  std::vector<std::pair<FaceId, std::vector<std::string>>> out;
  for (size_t i = from; i < db.faces().size(); ++i) out.emplace_back(db.faces()[i].id, db.faces()[i].families);
  return out;
}

}  // namespace tavro::text
