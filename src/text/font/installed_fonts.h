// The fonts installed on the machine, and the process-wide database of the output mode.
// Tested by tests/cpp/text/font/installed_fonts_test.cpp.
#ifndef TAVRO_TEXT_FONT_INSTALLED_FONTS_H_
#define TAVRO_TEXT_FONT_INSTALLED_FONTS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "text/font/font_database.h"

namespace tavro::text {

// Files looked at by one scan, and the deepest folder entered: bounds for a hostile
// or broken font tree.
inline constexpr size_t kMaxScannedFontFiles = 65536;
inline constexpr size_t kMaxFontDirectoryDepth = 32;

// The installed-font folders: /usr/share/fonts, /usr/local/share/fonts, and under the
// home directory of the process's user (from the password database, never from the
// environment) .local/share/fonts and .fonts.
std::vector<std::string> installed_font_directories();

// Walks the folders recursively and adds each face of each file that parses, as a file
// source; folders and files that are missing, unreadable or no fonts are skipped.
// Symbolic links are followed, but a folder reached twice (a link loop, or two links
// to one folder) is walked once. Files are taken in name order within each folder, so
// the faces' order does not depend on the file system. Returns the faces added.
size_t scan_font_directories(FontDatabase& db, const std::vector<std::string>& directories);

// The built-in faces followed by the installed ones, built once on first use (threads
// that ask meanwhile wait) and only read afterwards.
const FontDatabase& process_font_database();

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_INSTALLED_FONTS_H_
