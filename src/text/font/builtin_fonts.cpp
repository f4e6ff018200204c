// Tested by tests/cpp/text/font/builtin_fonts_test.cpp.
#include "text/font/builtin_fonts.h"

#include "text/font/detail/builtin_font_data.h"

namespace tavro::text {

// Lists the embedded faces and loads them into a new font database. The row index is the only link
// between a row and its font data, so the table and the embedded files must keep the same order.
// Loading goes by index alone and doesn't read the rows. Five families have four rows each and
// four more have a single upright, regular one, which makes 24; a row removed without lowering
// kBuiltinFontCount would still compile and leave a blank row at the end.
const std::array<BuiltinFont, kBuiltinFontCount> kBuiltinFonts = {{
    {"Carlito", FontStyle::Normal, false, "Carlito-Regular.ttf"},
    {"Carlito", FontStyle::Normal, true, "Carlito-Bold.ttf"},
    {"Carlito", FontStyle::Italic, false, "Carlito-Italic.ttf"},
    {"Carlito", FontStyle::Italic, true, "Carlito-BoldItalic.ttf"},
    {"Caladea", FontStyle::Normal, false, "Caladea-Regular.ttf"},
    {"Caladea", FontStyle::Normal, true, "Caladea-Bold.ttf"},
    {"Caladea", FontStyle::Italic, false, "Caladea-Italic.ttf"},
    {"Caladea", FontStyle::Italic, true, "Caladea-BoldItalic.ttf"},
    {"Liberation Sans", FontStyle::Normal, false, "LiberationSans-Regular.ttf"},
    {"Liberation Sans", FontStyle::Normal, true, "LiberationSans-Bold.ttf"},
    {"Liberation Sans", FontStyle::Italic, false, "LiberationSans-Italic.ttf"},
    {"Liberation Sans", FontStyle::Italic, true, "LiberationSans-BoldItalic.ttf"},
    {"Liberation Serif", FontStyle::Normal, false, "LiberationSerif-Regular.ttf"},
    {"Liberation Serif", FontStyle::Normal, true, "LiberationSerif-Bold.ttf"},
    {"Liberation Serif", FontStyle::Italic, false, "LiberationSerif-Italic.ttf"},
    {"Liberation Serif", FontStyle::Italic, true, "LiberationSerif-BoldItalic.ttf"},
    {"Liberation Mono", FontStyle::Normal, false, "LiberationMono-Regular.ttf"},
    {"Liberation Mono", FontStyle::Normal, true, "LiberationMono-Bold.ttf"},
    {"Liberation Mono", FontStyle::Italic, false, "LiberationMono-Italic.ttf"},
    {"Liberation Mono", FontStyle::Italic, true, "LiberationMono-BoldItalic.ttf"},
    {"Noto Sans Arabic", FontStyle::Normal, false, "NotoSansArabic-Regular.ttf"},
    {"Noto Sans Devanagari", FontStyle::Normal, false, "NotoSansDevanagari-Regular.ttf"},
    {"Noto Sans Thai", FontStyle::Normal, false, "NotoSansThai-Regular.ttf"},
    {"Noto Sans SC", FontStyle::Normal, false, "NotoSansSC-Subset.otf"},
}};

// The view owns nothing and refers to constant data. An index of 24 or more gives an empty view
// instead of reaching the embedded data.
std::string_view builtin_font_bytes(size_t index) {
  return index < kBuiltinFontCount ? detail::embedded_builtin_font(index) : std::string_view();
}

FontDatabase load_builtin_fonts() {
  FontDatabase db;
  // Ascending order is what puts the faces in the database in table order. The index stays below
  // the count, so the empty view for an out-of-range index is not what gets added here.
  for (size_t i = 0; i < kBuiltinFontCount; ++i) db.add_font_data(SharedBytes(builtin_font_bytes(i)));
  return db;
}

}  // namespace tavro::text
