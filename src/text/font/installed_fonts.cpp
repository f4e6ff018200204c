// Tested by tests/cpp/text/font/installed_fonts_test.cpp.
#include "text/font/installed_fonts.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

#include "text/font/builtin_fonts.h"

namespace tavro::text {

namespace {

// Finds font files on disk and feeds them to a FontDatabase. The folder list joins two system
// folders with two under the home directory, which are left out when no home is found. The scan
// walks that list depth first with its own stack, giving each regular file to the database and
// counting the faces it reports. The process-wide database loads the built-in faces before
// scanning, so the installed ones come after them.
std::string home_directory() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::string buffer(static_cast<size_t>(size), '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
    return {};
  }
  return found->pw_dir;
}

std::vector<std::string> sorted_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> installed_font_directories() {
  std::vector<std::string> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
  const std::string home = home_directory();
  if (!home.empty()) {
    dirs.push_back(home + "/.local/share/fonts");
    dirs.push_back(home + "/.fonts");
  }
  return dirs;
}

size_t scan_font_directories(FontDatabase& db, const std::vector<std::string>& directories) {
  std::set<std::pair<dev_t, ino_t>> seen;  // folders entered, by identity
  size_t files = 0, added = 0;
  // An explicit stack, so that depth costs no call frames; each folder's entries are
  // pushed in reverse so that they come off in name order.
  std::vector<std::pair<std::string, size_t>> stack;
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) stack.emplace_back(*it, 0);
  while (!stack.empty() && files < kMaxScannedFontFiles) {
    auto [path, depth] = std::move(stack.back());
    stack.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;  // follows links; a dangling one is skipped
    if (S_ISREG(st.st_mode)) {
      // Counted before parsing, so files that are no fonts use up the limit too.
      ++files;
      added += db.add_font_file(path);
      continue;
    }
    // Starting folders have depth 0 and a folder at depth 32 is still entered. Its files, at depth
    // 33, are added above, but its subfolders stop here.
    if (!S_ISDIR(st.st_mode) || depth > kMaxFontDirectoryDepth) continue;
    // Device and inode identify a folder whatever path led to it, which is what ends a link loop.
    if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
    const std::vector<std::string> names = sorted_entries(path);
    for (auto it = names.rbegin(); it != names.rend(); ++it) stack.emplace_back(path + "/" + *it, depth + 1);
  }
  return added;
}

const FontDatabase& process_font_database() {
  // Initialisation of a function-local static runs once even when several threads arrive together.
  static const FontDatabase db = [] {
    FontDatabase d = load_builtin_fonts();
    scan_font_directories(d, installed_font_directories());
    return d;
  }();
  return db;
}

}  // namespace tavro::text
