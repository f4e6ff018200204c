/*
 * Checks how font files on disk are found, listed and cached. Directory scans run over a temporary
 * tree with links and broken files, while the process-wide database is checked against whatever
 * this machine has installed. The file cache is a single instance shared by the whole process, so
 * its tests clear it before they count entries and again when they finish.
 */
#include "text/font/installed_fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "text/font/builtin_fonts.h"
#include "text/font/font_file_cache.h"

namespace tavro::text {
namespace installed_fonts_test {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running side by side apart. Within one process
// the path is the same each time, so only one TempDir may be alive at once: a second would delete
// the files of the first.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("tavro_fonts_" + std::to_string(::getpid()));
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Replaces a file that already exists. The stream is a temporary, so the file is closed by the end
// of the statement and can be read straight after.
void write(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ScanFontDirectories, LoopsAndDuplicateLinksAreWalkedOnce) {
  TempDir dir;
  fs::create_directories(dir.path / "a" / "b");
  write(dir.path / "a" / "b" / "Carlito-Regular.ttf", builtin_font_bytes(0));
  write(dir.path / "a" / "notes.txt", "not a font");
  // A font cut off after 100 bytes has to be skipped without ending the scan.
  write(dir.path / "a" / "broken.ttf", builtin_font_bytes(0).substr(0, 100));
  fs::create_directory_symlink(dir.path / "a", dir.path / "a" / "b" / "loop");  // a cycle
  fs::create_directory_symlink(dir.path / "a", dir.path / "again");             // the same folder twice
  fs::create_symlink(dir.path / "nowhere", dir.path / "dangling");
  FontDatabase db;
  // The good font can be reached through a/b, through again/b and round the loop, yet it counts
  // once. The missing directory adds nothing and is no error.
  EXPECT_EQ(scan_font_directories(db, {dir.path.string(), (dir.path / "missing").string()}), 1u);
  ASSERT_EQ(db.faces().size(), 1u);
  EXPECT_TRUE(db.faces()[0].is_file());
  EXPECT_EQ(db.faces()[0].families, std::vector<std::string>{"Carlito"});
}

TEST(InstalledFontDirectories, SystemThenHome) {
  const std::vector<std::string> dirs = installed_font_directories();
  ASSERT_GE(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], "/usr/share/fonts");
  EXPECT_EQ(dirs[1], "/usr/local/share/fonts");
}

// Face ids are positions in this list, so built-in faces keep the same ids whatever is installed.
TEST(ProcessFontDatabase, BuiltinFacesComeFirst) {
  const FontDatabase& db = process_font_database();
  EXPECT_EQ(&db, &process_font_database());
  ASSERT_GE(db.faces().size(), kBuiltinFontCount);
  for (size_t i = 0; i < kBuiltinFontCount; ++i) EXPECT_FALSE(db.faces()[i].is_file()) << i;
}

TEST(FontFileCache, PathsToOneFileShareAnEntry) {
  TempDir dir;
  FontFileCache& cache = FontFileCache::instance();
  cache.clear();
  write(dir.path / "f.ttf", "0123456789");
  fs::create_symlink(dir.path / "f.ttf", dir.path / "link.ttf");
  const auto a = cache.read((dir.path / "f.ttf").string());
  const auto b = cache.read((dir.path / "link.ttf").string());
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->shares_bytes_with(*b));
  EXPECT_EQ(cache.entry_count(), 1u);
  const std::string canonical = fs::canonical(dir.path / "f.ttf").string();
  // The total is the 10 bytes of content, the length of the canonical path and a fixed 48 for the
  // entry. The link's own path adds nothing.
  EXPECT_EQ(cache.total_bytes(), 10 + canonical.size() + 48);
  EXPECT_FALSE(cache.read((dir.path / "missing.ttf").string()));
  EXPECT_EQ(cache.entry_count(), 1u);
  cache.clear();
}

TEST(FontFileCache, The257thFileEvictsTheLeastRecentlyUsed) {
  TempDir dir;
  FontFileCache& cache = FontFileCache::instance();
  cache.clear();
  auto name = [&](size_t i) { return (dir.path / ("f" + std::to_string(i))).string(); };
  // Writes one file more than the cache can hold, f0 to f256.
  for (size_t i = 0; i <= kFontFileCacheMaxEntries; ++i) write(name(i), std::to_string(i));
  for (size_t i = 0; i < kFontFileCacheMaxEntries; ++i) ASSERT_TRUE(cache.read(name(i)));
  // Without this second read file 0 would be the oldest entry and the next new file would evict it
  // instead of file 1.
  const auto first = cache.read(name(0));  // now the most recently used
  ASSERT_TRUE(cache.read(name(kFontFileCacheMaxEntries)));
  EXPECT_EQ(cache.entry_count(), kFontFileCacheMaxEntries);
  // File 1 was evicted: rewritten on disk, it reads anew; file 0 comes from the cache.
  write(name(1), "changed");
  // File 0 changes on disk too, but its entry still answers with the old "0": a cached file is not
  // read again.
  write(name(0), "changed");
  EXPECT_EQ(cache.read(name(1))->view(), "changed");
  EXPECT_EQ(cache.read(name(0))->view(), "0");
  cache.clear();
}

}  // namespace installed_fonts_test
}  // namespace tavro::text
