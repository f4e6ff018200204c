/*
 * Builds small ZIP archives, reads them back as packages, and compares a one-line summary of the
 * result, or the error text, with the expected string. Most tests read from memory; others set a
 * lower size limit or go through a temporary file. The concurrency and hook tests use data that
 * does not compress, so that there is enough work for several threads, and require the outcome to
 * match a plain read. Texts are compared exactly, so a new wording of an error breaks these tests
 * even where the behaviour stays the same.
 */
#include "opc/package_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/zip_builder.h"

namespace tavro::opc {
namespace package_reader_test {

using testing::build_zip;
using testing::TestEntry;

// Gives a content type to the xml extension only. Parts without an extension, such as "a" in later
// tests, have none here and are still read.
const std::string kTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
// Holds the single id rId1, so a package reading it as its own relationships counts 1. The target
// need not exist: several archives below carry this text without a word/document.xml.
const std::string kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"t\" Target=\"word/document.xml\"/></Relationships>";

// Part names, relationship sources and the package relationship count, or the error.
std::string describe(const Result<Package, OpcError>& p) {
  if (!p) return error_text(p.error());
  std::string out = "parts:";
  // Follows the container's own order, which the expected strings need to be by name: the entry
  // with the empty name comes last in its archive, yet its part "/" is listed first.
  for (const auto& [name, bytes] : p->parts) out += " " + name;
  out += " rels:";
  for (const auto& [source, set] : p->relationships_by_part) out += " " + source;
  out += " package:" + std::to_string(p->package_relationships.relationships.size());
  return out;
}
std::string dump(const std::vector<TestEntry>& entries) { return describe(read_package_from_bytes(build_zip(entries))); }

// Names are normalised before they get a role: "./[CONTENT_TYPES].XML" is still the content types
// entry, and "word//document.xml" becomes /word/document.xml. A name ending in a slash or
// backslash gives no part, but its entry is still checked, so an encrypted "dir/" fails the whole
// read.
TEST(PackageReader, EntriesBecomePartsAndModels) {
  const struct {
    const char* what;
    // After name and data, the positional values are the ZIP method (8 deflated, 0 stored), the
    // flags (1 marks encryption), the CRC, the declared size and the raw payload. An empty {}
    // leaves a value at its default.
    std::vector<TestEntry> entries;
    // A .rels name leads to its source part with or without the _rels folder:
    // "word/document.xml.RELS" and "word/_rels/document.xml.rels" both belong to
    // /word/document.xml. Two such names meet in one model without counting as a duplicate name.
    std::string expected;
  } cases[] = {
      {"plain", {{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", "d"}},
       "parts: /word/document.xml rels: package:1"},
      {"content types and package rels in other cases and forms",
       {{"./[CONTENT_TYPES].XML", kTypes}, {"_RELS/.RELS", kRels}}, "parts: rels: package:1"},
      {"no package relationships", {{"[Content_Types].xml", kTypes}}, "parts: rels: package:0"},
      {"directories skipped", {{"[Content_Types].xml", kTypes}, {"word/", ""}, {"word\\", ""}, {"word/a.xml", "a"}},
       "parts: /word/a.xml rels: package:0"},
      {"names normalised", {{"[Content_Types].xml", kTypes}, {"word//document.xml", "d"}, {"", "root"}},
       "parts: / /word/document.xml rels: package:0"},
      {"any .rels is a relationship part",
       {{"[Content_Types].xml", kTypes}, {"word/document.xml.RELS", kRels}, {"word/_rels/styles.xml.rels", kRels}},
       "parts: rels: /word/document.xml /word/styles.xml package:0"},
      {"later of two colliding relationship parts wins",
       {{"[Content_Types].xml", kTypes}, {"word/_rels/document.xml.rels", kRels}, {"word/document.xml.rels", kRels}},
       "parts: rels: /word/document.xml package:0"},
      {"missing content types", {{"word/document.xml", "d"}}, "part not found: [Content_Types].xml"},
      {"empty archive", {}, "part not found: [Content_Types].xml"},
      {"empty content types", {{"[Content_Types].xml", ""}}, "parts: rels: package:0"},
      {"case duplicates", {{"[Content_Types].xml", kTypes}, {"word/document.xml", "a"}, {"Word/Document.xml", "b"}},
       "duplicate OPC part name: Word/Document.xml"},
      {"path duplicates", {{"[Content_Types].xml", kTypes}, {"a/b.xml", "a"}, {"a/./b.xml", "b"}},
       "duplicate OPC part name: a/b.xml"},
      {"path duplicates, other order", {{"[Content_Types].xml", kTypes}, {"a/./b.xml", "a"}, {"a/b.xml", "b"}},
       "duplicate OPC part name: a/b.xml"},
      {"byte-identical records", {{"[Content_Types].xml", kTypes}, {"a.xml", "1"}, {"a.xml", "2"}},
       "duplicate OPC part name: a.xml"},
      {"encrypted directory", {{"[Content_Types].xml", kTypes}, {"dir/", "", 0, 1}}, "ZIP error: entry dir/ is encrypted"},
      {"CRC mismatch", {{"[Content_Types].xml", kTypes}, {"a.xml", "x", 8, 0, 7}}, "I/O error: CRC-32 mismatch in entry a.xml"},
      {"bad relationship part", {{"[Content_Types].xml", kTypes}, {"word/_rels/a.xml.rels", "<x"}},
       "XML error: unclosed tag at byte 0"},
      {"bad content types", {{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                                      "<Default Extension=\"x\"/></Types>"}},
       "invalid content types XML"},
  };
  // A duplicate is reported under the later entry's name, with its path normalised but its case
  // kept and no leading slash: "a/./b.xml" after "a/b.xml" is reported as a/b.xml, and
  // "Word/Document.xml" keeps its capitals.
  for (const auto& c : cases) EXPECT_EQ(dump(c.entries), c.expected) << c.what;
}

// Past a dozen entries or so names are no longer compared one by one but hashed: the
// same duplicates are found either way, and the first in archive order is reported.
TEST(PackageReader, FindsDuplicatesInLongArchives) {
  // The content types entry comes first, so part p0 is the second entry, and the tail starts at
  // entry number parts + 2.
  const auto archive = [](size_t parts, std::vector<TestEntry> tail) {
    std::vector<TestEntry> entries{{"[Content_Types].xml", kTypes}};
    for (size_t i = 0; i < parts; ++i) entries.push_back({"word/p" + std::to_string(i) + ".xml", "x"});
    entries.insert(entries.end(), tail.begin(), tail.end());
    return entries;
  };
  const struct {
    const char* what;
    // These counts sit on both sides of the switch from comparing to hashing. With 14 parts the
    // tail entry is the 16th of the archive and still compared one by one; with 15 it is the 17th
    // and hashed. If the switch in the reader moves, the counts must move with it, or the cases no
    // longer test what their names say.
    size_t parts;
    // Thirty parts are p0 to p29, so "Word/P30.XML" is new, while "word/a/../P29.xml" resolves to
    // a name that differs from the last part only in case.
    std::vector<TestEntry> tail;
    std::string expected;
  } cases[] = {
      {"no duplicate, hashed", 30, {{"Word/P30.XML", "y"}}, "parts: 31"},
      {"no duplicate, one by one", 10, {{"word/p10.xml", "y"}}, "parts: 11"},
      {"the last one by one against the first", 14, {{"./WORD/P0.xml", "y"}}, "duplicate OPC part name: WORD/P0.xml"},
      {"the first hashed against the first", 15, {{"WORD/P0.xml", "y"}}, "duplicate OPC part name: WORD/P0.xml"},
      {"hashed against the last one by one", 30, {{"word/P14.xml", "y"}}, "duplicate OPC part name: word/P14.xml"},
      {"hashed against hashed", 30, {{"word/a/../P29.xml", "y"}}, "duplicate OPC part name: word/P29.xml"},
      {"the earlier of two duplicates", 20,
       {{"word/x.xml", "y"}, {"word/P19.xml", "y"}, {"word/X.xml", "y"}}, "duplicate OPC part name: word/P19.xml"},
      {"roles ignore case when hashed", 20,
       {{"[content_types].XML", kTypes}}, "duplicate OPC part name: [content_types].XML"},
      {"relationship parts hashed", 20,
       {{"_rels/.rels", kRels}, {"word/_rels/p1.xml.rels", kRels}, {"word/_rels/P1.XML.RELS", kRels}},
       "duplicate OPC part name: word/_rels/P1.XML.RELS"},
  };
  for (const auto& c : cases) {
    const auto p = read_package_from_bytes(build_zip(archive(c.parts, c.tail)));
    // On success only the number of parts is compared. The content types entry is not among them:
    // 30 numbered parts and one from the tail make 31.
    EXPECT_EQ(p ? "parts: " + std::to_string(p->parts.size()) : error_text(p.error()), c.expected) << c.what;
  }
}

TEST(PackageReader, KeepsContentTypesAsRead) {
  // The archive is a temporary that is gone after this statement, so the package must itself keep
  // alive whatever the checks below read.
  auto p = read_package_from_bytes(build_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}}));
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->content_types_as_read);
  EXPECT_EQ(p->content_types_as_read->bytes, kTypes);
  // Straight after a read, the maps that belong to the kept bytes must equal the package's parsed
  // content types.
  EXPECT_TRUE(p->content_types_as_read->maps_are(p->content_types));
  EXPECT_EQ(p->content_types.defaults.at("xml"), "application/xml");
  // One past rId1, the only id in kRels. Without package relationships, as in the second archive,
  // counting starts at 1.
  EXPECT_EQ(p->package_relationships.next_id, 2u);
  // Both entries went into models, so neither may show up as a part as well.
  EXPECT_TRUE(p->parts.empty());
  auto bare = read_package_from_bytes(build_zip({{"[Content_Types].xml", kTypes}}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->package_relationships.next_id, 1u);
}

TEST(PackageReader, TotalSizeLimit) {
  // A declared size past the limit fails before anything is inflated.
  auto claimed = read_package_from_bytes(build_zip({{"[Content_Types].xml", kTypes, 8, 0, {}, kMaxTotalUncompressedSize + 1, {}, true}}));
  ASSERT_FALSE(claimed);
  EXPECT_EQ(error_text(claimed.error()), "OPC package exceeds total uncompressed size limit of 4294967296");

  // Entries that claim little but inflate to much are stopped one byte past their claim,
  // so memory stays with what the archive admits to, far below the limit.
  std::vector<TestEntry> bomb = {{"[Content_Types].xml", kTypes}};
  // Each entry inflates to 4 MiB but claims 1024 bytes. The four claims together stay far below
  // the total limit, so it is the check against the entry's own claim that ends the read, at
  // bomb0.
  const std::string zeros(4 << 20, '\0');
  for (int i = 0; i < 4; ++i) bomb.push_back({"bomb" + std::to_string(i), zeros, 8, 0, {}, 1024});
  auto lied = read_package_from_bytes(build_zip(bomb));
  ASSERT_FALSE(lied);
  EXPECT_EQ(error_text(lied.error()), "I/O error: entry bomb0 holds more than its declared 1024 bytes");

  // Honest entries whose sizes add up past the limit.
  const std::string two = build_zip({{"[Content_Types].xml", kTypes}, {"a", std::string(6000, 'a')}, {"b", std::string(6000, 'b')}});
  MemoryZipSource honest(two);
  // A limit passed in by the caller lets small entries cross it: 6000 and 6000 bytes are past
  // 10000 even before the content types are added.
  auto summed = read_package_from_source(honest, 10000);
  ASSERT_FALSE(summed);
  EXPECT_EQ(error_text(summed.error()), "OPC package exceeds total uncompressed size limit of 10000");
  const std::string one = build_zip({{"[Content_Types].xml", kTypes}, {"a", std::string(6000, 'a')}});
  MemoryZipSource fits(one);
  // The limit is inclusive: the two entries add up to exactly this number and are accepted.
  EXPECT_TRUE(read_package_from_source(fits, 6000 + kTypes.size()));
}

// Bytes that DEFLATE cannot shrink, so that a few entries of them hold enough to be
// inflated on several threads.
std::string incompressible(size_t n, uint32_t seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    // A linear congruential step, where unsigned overflow simply wraps modulo 2^32. The next line
    // takes the top byte because the low bits of such a generator repeat after short periods and
    // would compress. Equal seeds give equal bytes, so each run sees the same archives.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

// The outcome of reading `archive` from memory (its entries inflated on several
// threads) and from a file (one after the other): parts and sizes, or the error.
std::pair<std::string, std::string> memory_and_file_outcomes(const std::string& archive) {
  const auto outcome = [](Result<Package, OpcError> p) {
    if (!p) return error_text(p.error());
    std::string out;
    // Each part is followed by a space, so the expected strings end in one too.
    for (const auto& [name, bytes] : p->parts) out += name + "=" + std::to_string(bytes.size()) + " ";
    return out;
  };
  // mkstemp writes the final name over the XXXXXX, so this must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/tavro_package_reader_XXXXXX";
  const int fd = ::mkstemp(path);
  // EXPECT and not ASSERT, because ASSERT leaves the function with a plain return and so works
  // only where the return type is void.
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
  ::close(fd);
  // Both reads are turned into plain strings here, so the file can be removed right afterwards.
  std::pair<std::string, std::string> both{outcome(read_package_from_bytes(archive)),
                                           outcome(read_package_from_path(path))};
  ::unlink(path);
  return both;
}

// Entries of an archive in memory inflate on several threads; whichever finishes first,
// the read reports the failure that comes first in the archive, a check of the
// directory included, as a file read one entry after the other does.
TEST(PackageReader, ConcurrentInflateReportsTheFirstFailureInArchiveOrder) {
  const auto entry = [](std::string name, uint32_t seed) { return TestEntry{std::move(name), incompressible(40000, seed)}; };
  const auto corrupt = [&](std::string name) {
    TestEntry e = entry(std::move(name), 9);
    // The payload takes the place of the compressed stream. In its first byte the two block type
    // bits are both set, a type DEFLATE reserves, so inflating fails at once, while the 30000
    // bytes behind it keep the entry large.
    e.payload = std::string("\xff\xff\xff\xff") + std::string(30000, 'x');
    return e;
  };
  const auto bad_crc = [&](std::string name) {
    TestEntry e = entry(std::move(name), 8);
    // A wrong CRC shows only once all 40000 bytes are inflated, so this entry fails late, whereas
    // a corrupt one fails at its start. Mixing the two makes it likely that failures arise in
    // another order than that of the archive.
    e.crc = 1234;
    return e;
  };
  const struct {
    const char* what;
    std::vector<TestEntry> entries;
    // Only the position decides. "A" collides with "a", but when the bad CRC of "b" comes before
    // it, the CRC is reported; when "A" comes before "b", the duplicate is.
    std::string expected;
  } cases[] = {
      {"all good", {{"[Content_Types].xml", kTypes}, entry("a", 1), entry("b", 2), entry("c", 3), entry("d", 4)},
       "/a=40000 /b=40000 /c=40000 /d=40000 "},
      {"a small entry fails before large ones",
       {{"[Content_Types].xml", kTypes}, {"s", "hello", 8, 0, 1234}, entry("a", 1), corrupt("b"), entry("c", 3)},
       "I/O error: CRC-32 mismatch in entry s"},
      {"the last large entry fails after a corrupt small one",
       {{"[Content_Types].xml", kTypes}, entry("a", 1), {"s", "hello", 8, 0, {}, {}, "\xff\xff"}, bad_crc("b")},
       "I/O error: corrupt compressed data in entry s"},
      {"a read fails before a duplicate name",
       {{"[Content_Types].xml", kTypes}, entry("a", 1), bad_crc("b"), entry("c", 3), entry("A", 4)},
       "I/O error: CRC-32 mismatch in entry b"},
      {"a duplicate name before a failing read",
       {{"[Content_Types].xml", kTypes}, entry("a", 1), entry("c", 3), entry("A", 4), bad_crc("b")},
       "duplicate OPC part name: A"},
      {"an encrypted entry after good ones",
       {{"[Content_Types].xml", kTypes}, entry("a", 1), entry("c", 3), {"e", "x", 8, 1}, bad_crc("b")},
       "ZIP error: entry e is encrypted"},
  };
  for (const auto& c : cases) {
    const auto [memory, file] = memory_and_file_outcomes(build_zip(c.entries));
    EXPECT_EQ(memory, c.expected) << c.what;
    EXPECT_EQ(file, c.expected) << c.what;
  }
}

// A hook that asks for every entry whose name starts with "a" or "c" and records what
// it was given; optionally throwing from both calls.
class RecordingHook final : public InflatedEntryHook {
 public:
  explicit RecordingHook(bool throws) : throws_(throws) {}
  // Any answer but 0 asks for the entry, and adding 1 keeps the answer above 0 even for an empty
  // one. Names arrive as in the archive, without a leading slash, and the match is case-sensitive,
  // so "A" is not asked for.
  uint64_t work_for(std::string_view name, uint64_t size) override {
    return name.starts_with('a') || name.starts_with('c') ? size + 1 : 0;
  }
  void inflated(std::string_view name, const SharedBytes& bytes) override {
    {
      // Entries may be inflated on several threads, so calls can overlap and the map needs the
      // lock.
      const std::lock_guard<std::mutex> lock(mutex_);
      seen_.emplace(std::string(name), bytes);
    }
    // Thrown only after the entry is recorded, so the test can check what a throwing hook was
    // shown.
    if (throws_) throw std::runtime_error("hook");
  }
  void package_ready(const Package& package) override {
    ready_ = &package;
    if (throws_) throw std::runtime_error("hook");
  }
  // The values are views, not copies, which lets the test compare addresses with the package's own
  // bytes. They may be read only while the package lives; after a failed read the test asks only
  // whether the map is empty.
  std::map<std::string, std::string_view> seen_;
  // Only ever compared with null. The package may be moved on its way to the caller, so this
  // address need not be that of the result and must not be followed.
  const Package* ready_ = nullptr;

 private:
  bool throws_;
  std::mutex mutex_;
};

// A hook sees each entry it asked for once, with the very bytes the package holds for
// it, and the package when it is made; it changes nothing the read returns, on any
// number of threads, even when it throws, and sees nothing of a directory that fails.
TEST(PackageReader, AHookSeesTheEntriesItAskedForAndChangesNothing) {
  const auto entry = [](std::string name, uint32_t seed) { return TestEntry{std::move(name), incompressible(9000, seed)}; };
  TestEntry bad = entry("b", 8);
  bad.crc = 1234;
  const struct {
    const char* what;
    std::vector<TestEntry> entries;
    bool hooked;  // whether the hook is shown entries at all
  } cases[] = {
      {"good", {{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, entry("a", 1), entry("c", 2), entry("d", 3)},
       true},
      {"small", {{"[Content_Types].xml", kTypes}, {"a", "tiny"}, {"c", "tiny too"}}, true},
      {"a read fails", {{"[Content_Types].xml", kTypes}, entry("a", 1), bad, entry("c", 3)}, true},
      {"bad relationships", {{"[Content_Types].xml", kTypes}, {"_rels/.rels", "<x"}, entry("a", 1), entry("c", 2)},
       true},
      {"a duplicate name", {{"[Content_Types].xml", kTypes}, entry("a", 1), entry("c", 2), entry("A", 4)}, false},
  };
  for (const auto& c : cases) {
    const std::string archive = build_zip(c.entries);
    // The same entries read without a hook set the expectation, for archives that read well and
    // for those that fail.
    const std::string expected = dump(c.entries);
    for (const unsigned threads : {1u, 2u, 4u, 0u}) {
      for (const bool throws : {false, true}) {
        // A new hook for each run, since entries and the ready pointer of an earlier run would
        // otherwise carry over.
        RecordingHook hook(throws);
        auto p = read_package_from_bytes(archive, {&hook, threads});
        const std::string what = std::string(c.what) + " threads " + std::to_string(threads) + (throws ? " throwing" : "");
        EXPECT_EQ(describe(p), expected) << what;
        if (!p) {
          // package_ready belongs to a successful read: with bad relationships, entries may
          // already have been shown, but no package is announced.
          EXPECT_EQ(hook.ready_, nullptr) << what;
          // A duplicate name is found before any entry is shown. For other failures, what the hook
          // saw first can depend on the threads, so it is left unchecked.
          if (!c.hooked) {
            EXPECT_TRUE(hook.seen_.empty()) << what;
          }
          continue;
        }
        EXPECT_NE(hook.ready_, nullptr) << what;
        size_t asked = 0;
        for (const auto& [name, bytes] : p->parts) {
          // Part names start with a slash, so index 1 is the first letter of the entry name that
          // work_for judged.
          if (name[1] != 'a' && name[1] != 'c') continue;
          ++asked;
          // Must stop the test when the name is absent: operator[] below would insert an empty
          // view and so falsify the size check that follows the loop.
          ASSERT_TRUE(hook.seen_.contains(name.substr(1))) << what << " " << name;
          // Compares the pointers, not the text, so a copy with equal contents would fail.
          EXPECT_EQ(hook.seen_[name.substr(1)].data(), bytes.data()) << what << " " << name;
          EXPECT_EQ(hook.seen_[name.substr(1)].size(), bytes.size()) << what << " " << name;
        }
        // All the parts asked for were found above, so equal counts mean that the hook saw nothing
        // else. In the "good" case that is a and c, but not d.
        EXPECT_EQ(hook.seen_.size(), asked) << what;
      }
    }
  }
}

TEST(PackageReader, ReadsFromPaths) {
  const std::string archive = build_zip({{"[Content_Types].xml", kTypes}, {"word/document.xml", "d"}});
  char path[] = "/tmp/tavro_package_reader_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
  ::close(fd);
  auto p = read_package_from_path(path);
  ASSERT_TRUE(p);
  EXPECT_EQ(*part_data(*p, "/word/document.xml"), "d");
  ::unlink(path);

  auto missing = read_package_from_path("/nonexistent/dir/x.docx");
  ASSERT_FALSE(missing);
  // Holds the system's own message for error 2, ENOENT, so the expected text depends on the
  // platform's wording.
  EXPECT_EQ(error_text(missing.error()), "I/O error: No such file or directory (os error 2)");
  // The length is given because a view made from the bare literal would end at the NUL and name
  // /tmp/a. Six characters, the NUL and six more make 13.
  auto nul = read_package_from_path(std::string_view("/tmp/a\0b.docx", 13));
  ASSERT_FALSE(nul);
  EXPECT_EQ(error_text(nul.error()), "I/O error: path contains a NUL byte");
  auto dir = read_package_from_path("/tmp");
  ASSERT_FALSE(dir);
  // A directory is an existing path but no archive, and the read must report that as a ZIP error
  // rather than an I/O error.
  EXPECT_EQ(dir.error().kind(), OpcErrorKind::Zip);
}

}  // namespace package_reader_test
}  // namespace tavro::opc
