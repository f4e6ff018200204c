// FontDatabase: a list of font faces with their family names, style, weight, stretch
// and where their bytes are, queried by family list and style as CSS font matching does.
// Tested by tests/cpp/text/font/font_database_test.cpp.
//
// Faces come from font data in memory (built-in and document-embedded fonts) or from
// files on disk (installed fonts, added by scan_installed_fonts in
// text/font/installed_fonts.h). A face's family names are the ones its own name table
// declares. Faces are never removed; a FaceId is the face's position in the order of
// adding and stays valid in every copy of the database.
//
//   FontDatabase db = load_builtin_fonts();
//   std::optional<FaceId> id = db.query({FamilyName("Carlito")}, 700, 5, FontStyle::Normal);
//
// A copy is complete and independent; the bytes of in-memory faces are shared between
// copies, never duplicated.
#ifndef TAVRO_TEXT_FONT_FONT_DATABASE_H_
#define TAVRO_TEXT_FONT_FONT_DATABASE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/shared_bytes.h"

namespace tavro::text {

using FaceId = uint32_t;

enum class FontStyle { Normal, Italic, Oblique };

// Stretch as the CSS keywords' numbers: 1 ultra-condensed, 5 normal, 9 ultra-expanded.
inline constexpr uint16_t kStretchNormal = 5;

struct FaceRecord {
  FaceId id = 0;
  std::vector<std::string> families;  // declared by the font; US English first
  SharedBytes bytes;                  // the whole font file, for an in-memory source
  std::string path;                   // the file, for a file source; empty for in-memory faces
  uint32_t face_index = 0;            // within its file (collections hold several)
  FontStyle style = FontStyle::Normal;
  uint16_t weight = 400;              // 1..1000
  uint16_t stretch = kStretchNormal;  // 1..9

  bool is_file() const { return !path.empty(); }
};

enum class GenericFamily { SansSerif, Serif, Monospace };

// One entry of a query's family list: a name, or a generic family standing for the
// name the database was created with.
using FamilyName = std::variant<std::string, GenericFamily>;

class FontDatabase {
 public:
  // Empty, with sans-serif "Arial", serif "Times New Roman" and monospace "Courier New".
  FontDatabase() = default;

  // Parses a font file or collection held in memory and adds each face that parses
  // (the bytes are shared by the faces, not copied). Returns how many were added;
  // data that is not a font adds none. Linear in the bytes of the tables read.
  size_t add_font_data(SharedBytes bytes);

  // Adds the faces of the font file at `path` as file sources, reading only the tables
  // it needs. Returns how many were added; 0 for a file that cannot be read or parsed.
  size_t add_font_file(const std::string& path);

  // Adds a copy of `record` under other family names; returns the new face's id.
  FaceId add_face_record(const FaceRecord& record, std::vector<std::string> families);

  // For the first family of the list that some faces declare exactly (case-sensitive),
  // the face CSS font matching picks among them (stretch first, then style, then
  // weight); nothing when no family of the list has faces. O(faces of that family).
  std::optional<FaceId> query(std::span<const FamilyName> families, uint16_t weight, uint16_t stretch,
                              FontStyle style) const;

  // Nothing when the id is not a face of this database.
  const FaceRecord* face(FaceId id) const { return id < faces_.size() ? &faces_[id] : nullptr; }
  // All faces in the order they were added (face i has id i).
  const std::vector<FaceRecord>& faces() const { return faces_; }

  const std::string& generic_name(GenericFamily g) const;

 private:
  FaceId add(FaceRecord record);

  std::vector<FaceRecord> faces_;
  std::unordered_map<std::string, std::vector<FaceId>> by_family_;  // each declared name -> faces
};

// The faces of the database from position `from` on, with their ids and family names:
// how a caller learns which faces an add_font_data call added.
std::vector<std::pair<FaceId, std::vector<std::string>>> next_face_family_names(const FontDatabase& db,
                                                                                FaceId from);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_FONT_DATABASE_H_
