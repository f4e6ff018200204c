/*
 * Checks the built-in font database: which faces it holds and in what order, who owns their bytes,
 * and that laying out text with them opens no file. For the last point, the binary defines its own
 * file-opening functions, which bump a shared counter while a flag is set and then forward to the
 * real ones. A test resets the counter, sets the flag, does its work, clears the flag and only
 * then reads the count. The flag is off otherwise, so other tests leave the counter alone.
 */
#include "text/font/builtin_fonts.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "text/font/font_context.h"
#include "text/font/font_fallback.h"

// Counts the files the process opens while a test watches, then opens them as libc
// would: the test binary's definitions of these functions take the place of libc's
// for every call in the binary, the library under test included.
namespace tavro::text::builtin_fonts_test {
// Atomic because the functions below may be called from any thread. Constant initialization also
// makes both valid for calls that come before main.
std::atomic<bool> watching{false};
std::atomic<int> opened{0};
// Called ahead of the real function, so an attempt that fails counts too.
void note() {
  if (watching) ++opened;
}
// RTLD_NEXT looks only in the objects loaded after this one. A plain lookup by name could find the
// definitions below, which would then call themselves without end. F must be the exact function
// type, since the cast is unchecked.
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace tavro::text::builtin_fonts_test

extern "C" {
int open(const char* path, int flags, ...) {
  tavro::text::builtin_fonts_test::note();
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  // Looked up on the first call and kept for the later ones.
  static auto real = tavro::text::builtin_fonts_test::next<int (*)(const char*, int, ...)>("open");
  // The mode can be passed on every call, as open ignores it when no file is created.
  return real(path, flags, mode);
}
// A separate symbol, used by code built for 64-bit file offsets; without this definition such
// calls would go uncounted.
int open64(const char* path, int flags, ...) {
  tavro::text::builtin_fonts_test::note();
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  static auto real = tavro::text::builtin_fonts_test::next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}
// libc's fopen does not come back through the `open` above, so it needs its own hook.
FILE* fopen(const char* path, const char* mode) {
  tavro::text::builtin_fonts_test::note();
  static auto real = tavro::text::builtin_fonts_test::next<FILE* (*)(const char*, const char*)>("fopen");
  return real(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
  tavro::text::builtin_fonts_test::note();
  static auto real = tavro::text::builtin_fonts_test::next<FILE* (*)(const char*, const char*)>("fopen64");
  return real(path, mode);
}
// Makes a scan of a font directory count as well, even if no file in it is opened.
DIR* opendir(const char* path) {
  tavro::text::builtin_fonts_test::note();
  static auto real = tavro::text::builtin_fonts_test::next<DIR* (*)(const char*)>("opendir");
  return real(path);
}
}

namespace tavro::text {
namespace builtin_fonts_test {

// One index ties together the database's face, its row in kBuiltinFonts and its bytes from
// builtin_font_bytes, so a change of order in one of them fails here.
TEST(BuiltinFonts, TheTwentyFourFacesInTableOrder) {
  const FontDatabase db = load_builtin_fonts();
  struct Want {
    const char* family;
    FontStyle style;
    uint16_t weight;
  };
  const Want want[kBuiltinFontCount] = {
      {"Carlito", FontStyle::Normal, 400},          {"Carlito", FontStyle::Normal, 700},
      {"Carlito", FontStyle::Italic, 400},          {"Carlito", FontStyle::Italic, 700},
      {"Caladea", FontStyle::Normal, 400},          {"Caladea", FontStyle::Normal, 700},
      {"Caladea", FontStyle::Italic, 400},          {"Caladea", FontStyle::Italic, 700},
      {"Liberation Sans", FontStyle::Normal, 400},  {"Liberation Sans", FontStyle::Normal, 700},
      {"Liberation Sans", FontStyle::Italic, 400},  {"Liberation Sans", FontStyle::Italic, 700},
      {"Liberation Serif", FontStyle::Normal, 400}, {"Liberation Serif", FontStyle::Normal, 700},
      {"Liberation Serif", FontStyle::Italic, 400}, {"Liberation Serif", FontStyle::Italic, 700},
      {"Liberation Mono", FontStyle::Normal, 400},  {"Liberation Mono", FontStyle::Normal, 700},
      {"Liberation Mono", FontStyle::Italic, 400},  {"Liberation Mono", FontStyle::Italic, 700},
      {"Noto Sans Arabic", FontStyle::Normal, 400}, {"Noto Sans Devanagari", FontStyle::Normal, 400},
      {"Noto Sans Thai", FontStyle::Normal, 400},   {"Noto Sans SC", FontStyle::Normal, 400},
  };
  // Fatal on a mismatch, because the loop indexes the faces up to kBuiltinFontCount.
  ASSERT_EQ(db.faces().size(), kBuiltinFontCount);
  for (size_t i = 0; i < kBuiltinFontCount; ++i) {
    const FaceRecord& face = db.faces()[i];
    ASSERT_FALSE(face.families.empty()) << i;
    EXPECT_EQ(face.families.front(), want[i].family) << i;  // as the file itself declares
    EXPECT_EQ(face.families.front(), kBuiltinFonts[i].family) << i;
    EXPECT_EQ(face.style, want[i].style) << i;
    EXPECT_EQ(face.weight, want[i].weight) << i;
    EXPECT_FALSE(face.is_file()) << i;
    EXPECT_EQ(face.bytes.view(), builtin_font_bytes(i)) << i;
  }
}

TEST(BuiltinFonts, EachCallCopiesTheBytesAnew) {
  const FontDatabase a = load_builtin_fonts(), b = load_builtin_fonts();
  EXPECT_FALSE(a.faces()[0].bytes.shares_bytes_with(b.faces()[0].bytes));
  // The database's bytes are also apart from the storage that builtin_font_bytes returns.
  EXPECT_NE(a.faces()[0].bytes.data(), builtin_font_bytes(0).data());
  const FontDatabase copy = a;  // a copy shares them
  EXPECT_TRUE(copy.faces()[0].bytes.shares_bytes_with(a.faces()[0].bytes));
}

// The layout mode: building the database, resolving, shaping and falling back open no file.
TEST(BuiltinFonts, LayoutWithBuiltinFontsOpensNoFile) {
  opened = 0;
  watching = true;
  {
    // Created and destroyed while the watch is on, so loading the fonts and tearing the context
    // down are covered too.
    FontContext context(load_builtin_fonts());
    // Calibri is not among the built-in families, so a face of another family has to answer.
    auto id = resolve_font_for_text(context, "Calibri", false, false, "Hello \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    ASSERT_TRUE(id);
    auto unmappable = resolve_font_for_text(context, "Calibri", true, false, "\xF3\xA0\x80\x80");  // U+E0000
    ASSERT_TRUE(unmappable);
    ASSERT_TRUE(shape_text_run(context, *id, "Hello", 12.0));
  }
  watching = false;
  EXPECT_EQ(opened, 0);
  // The watch itself works: opening a file is seen.
  watching = true;
  // Takes the count from 0 to exactly 1; it would be 2 if fopen also passed through the `open`
  // above.
  if (FILE* f = std::fopen("/proc/self/status", "r")) std::fclose(f);
  watching = false;
  EXPECT_EQ(opened, 1);
}

}  // namespace builtin_fonts_test
}  // namespace tavro::text
