/*
 * Writes packages built in memory to ZIP archives and checks the entry order, the refused models,
 * and that a package gives the same bytes whatever the thread count or the work done ahead.
 * write() gives archive bytes or an error string, and names_of() and entry() open those bytes with
 * ZipReader to look at the order or at one entry. Later tests take write()'s bytes as the
 * reference, and also read archives back with the package reader, so that agreement between two
 * writings is not the only evidence.
 */
#include "opc/package_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <span>
#include <string_view>

#include "opc/content_types_xml.h"
#include "opc/package_reader.h"
#include "opc/zip_reader.h"

namespace tavro::opc {
namespace package_writer_test {

// Each name is followed by a space, the last one too, so expected strings end in one. The archive
// must be one that opens, as the result of opening is used directly.
std::string names_of(const std::string& zip) {
  MemoryZipSource src(zip);
  auto r = ZipReader::open(src);
  std::string out;
  for (const auto& e : r->entries()) out.append(e.name).append(" ");
  return out;
}

// Matches the name exactly, case included, and takes the first match; "<missing>" keeps an absent
// entry apart from an empty one, which gives an empty string.
std::string entry(const std::string& zip, std::string_view name) {
  MemoryZipSource src(zip);
  auto r = ZipReader::open(src);
  for (size_t i = 0; i < r->entries().size(); ++i) {
    if (r->entries()[i].name != name) continue;
    GrowableBytes out;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a string cannot do.
    EXPECT_TRUE(r->read(i, *r->locate(i), UINT64_MAX, out));
    return std::string(out.view());
  }
  return "<missing>";
}

// Failure is folded into the returned string, so one comparison covers both outcomes and two
// failures can be compared by their text.
std::string write(const Package& p) {
  std::string out;
  auto r = write_package_to_zip_bytes(p, out);
  return r ? out : "error: " + error_text(r.error());
}

// Parts are put out of order to show that insertion order does not matter: content types come
// first, then the package relationships, the relationship parts in order of their sources, and the
// parts in order of their stored names, written without the leading slash.
TEST(PackageWriter, WritesInTheFixedOrder) {
  Package p;
  put_part(p, "/word/document.xml", "d");
  put_part(p, "/docProps/core.xml", "c");
  put_part(p, "/word/styles.xml", "s");
  put_part(p, "noslash.bin", "n");
  add_relationship(part_relationships_or_insert(p, "/word/document.xml"), "t", "styles.xml");
  part_relationships_or_insert(p, "/docProps/core.xml");  // empty, still written
  const std::string zip = write(p);
  EXPECT_EQ(names_of(zip),
            "[Content_Types].xml _rels/.rels docProps/_rels/core.xml.rels word/_rels/document.xml.rels "
            "docProps/core.xml word/document.xml word/styles.xml noslash.bin ");  // "/" sorts before "n"
  EXPECT_EQ(zip, write(p));
  EXPECT_EQ(entry(zip, "docProps/_rels/core.xml.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
            "</Relationships>");
  EXPECT_EQ(entry(zip, "[Content_Types].xml"), *write_content_types_xml(p.content_types));
}

TEST(PackageWriter, KeepsContentTypesBytesWhileTheMapsAreUnchanged) {
  Package p;
  const std::string odd = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                          "<Default Extension='xml' ContentType='application/xml'/></Types>";
  p.content_types = *read_content_types_xml(odd);
  // The record ties the bytes to the maps they were read from; the writer gives the bytes back
  // only while the current maps equal the recorded ones.
  p.content_types_as_read = ContentTypesAsRead{odd, p.content_types};
  EXPECT_EQ(entry(write(p), "[Content_Types].xml"), odd);
  p.content_types.defaults["png"] = "image/png";
  EXPECT_NE(entry(write(p), "[Content_Types].xml"), odd);
  // Erasing the entry makes the maps equal to the record again and the old bytes return: what
  // counts is the maps' contents, not whether they were ever touched.
  p.content_types.defaults.erase("png");
  EXPECT_EQ(entry(write(p), "[Content_Types].xml"), odd);
}

TEST(PackageWriter, RefusesCollidingNames) {
  // An empty expected text means the package serializes. Of two stored names differing only in
  // case, the later in byte order is reported, spelt as stored: "/A.xml" sorts before "/a.xml", so
  // "/a.xml" is named. A part may bear a relationship part's name while its source has no
  // relationship set, since nothing else is then written under that name.
  const struct {
    const char* what;
    std::vector<const char*> parts;
    std::vector<const char*> sources;
    std::string expected;
  } cases[] = {
      {"case", {"/A.xml", "/a.xml"}, {}, "duplicate OPC part name: /a.xml"},
      {"Word/Document.xml and word/document.xml", {"/Word/Document.xml", "/word/document.xml"}, {},
       "duplicate OPC part name: /word/document.xml"},
      {"content types", {"/[CONTENT_TYPES].xml"}, {}, "duplicate OPC part name: /[CONTENT_TYPES].xml"},
      {"package rels", {"/_RELS/.rels"}, {}, "duplicate OPC part name: /_RELS/.rels"},
      {"a part where a relationship part goes", {"/word/document.xml", "/word/_rels/document.xml.rels"},
       {"/word/document.xml"}, "duplicate OPC part name: /word/_rels/document.xml.rels"},
      {"the same part without relationships", {"/word/document.xml", "/word/_rels/document.xml.rels"}, {}, ""},
      {"relationships of the root", {}, {"/"}, "duplicate OPC part name: _rels/.rels"},
      {"source names", {}, {"/Word/a.xml", "/word/a.xml"}, "duplicate OPC part name: /word/a.xml"},
  };
  for (const auto& c : cases) {
    Package p;
    // Inserted directly because put_part would find "/A.xml" by the key of "/a.xml" and replace
    // its bytes, leaving no collision to refuse.
    for (const char* name : c.parts) p.parts.emplace(name, "x");
    for (const char* source : c.sources) p.relationships_by_part.emplace(source, RelationshipSet{});
    auto r = serialize_package_parts(p);
    EXPECT_EQ(r ? std::string() : error_text(r.error()), c.expected) << c.what;
  }
}

TEST(PackageWriter, RefusesBadModels) {
  Package dup_ids;
  dup_ids.package_relationships.relationships = {{"rId1", "t", "a", {}}, {"rId1", "t", "b", {}}};
  EXPECT_EQ(write(dup_ids), "error: invalid relationship XML");
  Package dup_keys;
  // Two keys to the map, but the same extension once case is ignored.
  dup_keys.content_types.defaults = {{"XML", "a"}, {"xml", "b"}};
  EXPECT_EQ(write(dup_keys), "error: invalid content types XML");
}

TEST(PackageWriter, RoundTripsThroughTheReader) {
  Package p;
  put_part(p, "/word/document.xml", "<w:document/>");
  put_part(p, "/word/media/caf\xc3\xa9.png", std::string(100000, '\x7f'));
  p.content_types.defaults["xml"] = "application/xml";
  add_relationship(p.package_relationships, "t", "word/document.xml");
  add_relationship(part_relationships_or_insert(p, "/word/document.xml"), "t", "media/caf\xc3\xa9.png");
  const std::string zip = write(p);
  auto back = read_package_from_bytes(zip);
  ASSERT_TRUE(back);
  EXPECT_TRUE(package_content_equals(p, *back));
  EXPECT_EQ(write(*back), zip);
}

TEST(PackageWriter, FilesGetTheSameBytesAsMemory) {
  Package p;
  put_part(p, "/word/document.xml", std::string(70000, 'd'));
  // Large enough to go in blocks, whose local header is filled in after its data.
  std::string media(size_t{3} << 20, '\0');
  for (size_t i = 0; i < media.size(); ++i) media[i] = static_cast<char>((i * 2654435761u) >> 13);
  put_part(p, "/word/media/large.bin", media);
  add_relationship(p.package_relationships, "t", "word/document.xml");
  // mkstemp overwrites the X's in place, so the path must be a writable array, not a pointer to a
  // literal.
  char path[] = "/tmp/tavro_package_writer_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  {
    // The scope ends the sink and the handle before the file is opened again by its path.
    FileHandle file(fd);
    FileZipSink sink(file);
    ASSERT_TRUE(write_package(p, sink));
  }
  // The file is unlinked before the result is tested, so a failed read does not leave it behind.
  auto back = read_package_from_path(path);
  ::unlink(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(package_content_equals(p, *back));
  // The file's raw bytes are not compared; what was read from it is written to memory again and
  // must give the archive p gives.
  EXPECT_EQ(write(*back), write(p));
  // One thread or many, the archive is the same.
  for (const unsigned threads : {1u, 2u, 8u}) {
    std::string zip;
    ASSERT_TRUE(write_package_to_zip_bytes(p, zip, threads));
    EXPECT_EQ(zip, write(p)) << threads;
  }
}

// Parts compressed ahead give the archive the writer makes alone, however the package
// changed in between: parts kept, replaced (by other bytes, or by equal bytes in other
// storage), changed in place (other bytes of the same size), added, removed, left out
// of the head start, two parts sharing one storage, empty parts, parts past the head
// start's budget; relationship lists kept (with another next id too), grown, dropped,
// added, and one that did not write ahead and was mended; on any number of threads, and
// also when the head start is dropped unused. A list that does not write fails the
// same way with a head start as without.
TEST(PackageWriter, PartsCompressedAheadGiveTheSameArchive) {
  std::string noise(size_t{3} << 20, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string xml;
  for (int i = 0; xml.size() < 300000; ++i) xml += "<w:p><w:r><w:t>line " + std::to_string(i) + "</w:t></w:r></w:p>";
  Package before;
  put_part(before, "/word/document.xml", xml);
  put_part(before, "/word/styles.xml", xml.substr(0, 90000));
  put_part(before, "/word/settings.xml", "<w:settings/>");
  put_part(before, "/word/empty.xml", std::string());
  put_part(before, "/word/media/a.bin", noise);
  // Shifted slices, so the three large parts hold different bytes and a mix-up between them would
  // show.
  put_part(before, "/word/media/b.bin", noise.substr(1000));
  put_part(before, "/word/media/c.bin", noise.substr(2000));
  put_part(before, "/word/changed.xml", xml.substr(0, 70000));
  put_part(before, "/word/removed.xml", xml.substr(0, 20000));
  put_part(before, "/word/copied.xml", xml.substr(7, 30000));
  add_relationship(before.package_relationships, "t", "word/document.xml");
  add_relationship(part_relationships_or_insert(before, "/word/document.xml"), "t", "styles.xml");
  add_relationship(part_relationships_or_insert(before, "/word/kept.xml"), "t", "a&b.xml");
  add_relationship(part_relationships_or_insert(before, "/word/gone.xml"), "t", "gone.xml");
  // The repeated id makes a list that cannot be written; the head start must still be made for the
  // rest. Dropping the second relationship from the later package makes the list writable.
  part_relationships_or_insert(before, "/word/mended.xml").relationships = {{"rId1", "t", "a", {}},
                                                                           {"rId1", "t", "b", {}}};

  // The copy shares its bytes with the first package, so parts not touched below keep the very
  // storage that was compressed ahead.
  Package after = before;
  after.relationships_by_part.erase("/word/gone.xml");
  add_relationship(part_relationships_or_insert(after, "/word/new.xml"), "t", "new.xml");
  part_relationships_or_insert(after, "/word/kept.xml").next_id = 40;
  part_relationships_or_insert(after, "/word/mended.xml").relationships.pop_back();
  put_part(after, "/word/settings.xml", "<w:settings><w:zoom/></w:settings>");
  opc::remove_part(after, "/word/removed.xml");
  put_part(after, "/word/added.xml", xml.substr(5, 80000));
  // Index 10 holds the "<" of the first "<w:t>". The part stays 70000 bytes long, so a comparison
  // of sizes alone would wrongly reuse the old data; the first package keeps its own bytes.
  after.parts.find("/word/changed.xml")->second.mutable_bytes()[10] = 'Q';
  after.parts.emplace("/word/twin.xml", after.parts.find("/word/styles.xml")->second);
  // substr makes a new string, so the bytes equal the old ones but lie in other storage.
  put_part(after, "/word/copied.xml", xml.substr(7, 30000));
  add_relationship(part_relationships_or_insert(after, "/word/document.xml"), "t", "settings.xml");
  const std::string alone = write(after);
  const std::string_view skip[] = {"/word/document.xml"};
  for (const unsigned threads : {1u, 2u, 4u, 0u}) {
    for (const bool skipping : {false, true}) {
      for (const bool guessing : {false, true}) {
        // Compressed from the package before the edits, then offered to the writing of the edited
        // one, so the writer has to find out for each part and list whether the result still
        // applies.
        auto ahead = deflate_parts_ahead(before, skipping ? std::span<const std::string_view>(skip)
                                                          : std::span<const std::string_view>(), threads);
        ASSERT_NE(ahead, nullptr);
        // Guesses of parts about to be put: equal bytes in other storage, small, empty,
        // twice the same, and wrong.
        if (guessing) {
          for (const std::string& guess : {xml, std::string("<w:settings><w:zoom/></w:settings>"), std::string(),
                                           xml.substr(5, 80000), xml.substr(5, 80000), std::string("wrong")})
            ahead->deflate_also(SharedBytes(guess));
        }
        std::string zip;
        ASSERT_TRUE(write_package_to_zip_bytes(after, zip, threads, ahead.get()));
        EXPECT_EQ(zip, alone) << threads << " " << skipping << " " << guessing;
      }
    }
    EXPECT_NE(deflate_parts_ahead(before, {}, threads), nullptr);  // dropped unused
  }
  Package broken = after;
  RelationshipSet& kept = part_relationships_or_insert(broken, "/word/kept.xml");
  // This list was writable when the head start was made. The repeated id must still be refused,
  // not hidden by the text prepared from the earlier list.
  kept.relationships.push_back({kept.relationships.front().id, "t", "again", {}});
  std::string zip;
  auto ahead = deflate_parts_ahead(before);
  auto failed = write_package_to_zip_bytes(broken, zip, 0, ahead.get());
  ASSERT_FALSE(failed);
  EXPECT_EQ("error: " + error_text(failed.error()), write(broken));
  auto back = read_package_from_bytes(alone);
  ASSERT_TRUE(back);
  EXPECT_TRUE(package_content_equals(after, *back));
}

}  // namespace package_writer_test
}  // namespace tavro::opc
