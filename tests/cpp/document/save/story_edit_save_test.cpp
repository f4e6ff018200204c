// Edits of stories through the whole save: a header, footnotes and a picture added to
// a document, saved to archive bytes and opened again. Each test lists every change the
// saved package shows against the original, so that anything beyond the intended edit
// fails, and then follows the references of the reopened document to their targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/save/save_fixture.h"
#include "opc/package_reader.h"
#include "oxml/body/run.h"

namespace tavro::document {
namespace story_edit_save_test {

using testing::add_part;
using testing::full_word_package;
using testing::main_part_xml;
using testing::open_fixture;
using testing::relationship;
using Names = std::vector<std::string>;

constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::string_view kHeaderContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";

std::string type_name(std::string_view type) { return std::string(type.substr(type.rfind('/') + 1)); }

std::string describe(const opc::Relationship& r) {
  return str_cat({r.id, " ", type_name(r.rel_type), " ", r.target, r.target_mode ? " (external)" : ""});
}

// Every difference between two packages, one line each: parts added, removed or
// changed, relationships added or removed per source, content types added or removed.
Names package_changes(const opc::Package& before, const opc::Package& after) {
  Names out;
  for (const auto& [name, bytes] : before.parts) {
    const auto now = opc::part_data(after, name);
    if (!now) out.push_back("part removed " + name);
    else if (*now != bytes) out.push_back("part changed " + name);
  }
  for (const auto& [name, bytes] : after.parts)
    if (!opc::part_data(before, name)) out.push_back("part added " + name);

  const auto relationships_of = [](const opc::Package& p, const std::string& source) {
    if (source == "/") return p.package_relationships.relationships;
    const opc::RelationshipSet* set = opc::part_relationships(p, source);
    return set == nullptr ? std::vector<opc::Relationship>() : set->relationships;
  };
  Names sources = {"/"};
  for (const auto* p : {&before, &after})
    for (const auto& [source, set] : p->relationships_by_part)
      if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
  std::sort(sources.begin(), sources.end());
  for (const std::string& source : sources) {
    const std::vector<opc::Relationship> a = relationships_of(before, source);
    const std::vector<opc::Relationship> b = relationships_of(after, source);
    for (const opc::Relationship& r : a)
      if (std::find(b.begin(), b.end(), r) == b.end()) out.push_back(str_cat({"relationship removed ", source, " ", describe(r)}));
    for (const opc::Relationship& r : b)
      if (std::find(a.begin(), a.end(), r) == a.end()) out.push_back(str_cat({"relationship added ", source, " ", describe(r)}));
  }

  const auto map_changes = [&](const auto& a, const auto& b, std::string_view what) {
    for (const auto& [key, value] : a) {
      const auto it = b.find(key);
      if (it == b.end() || it->second != value) out.push_back(str_cat({what, " removed ", key, " ", value}));
    }
    for (const auto& [key, value] : b) {
      const auto it = a.find(key);
      if (it == a.end() || it->second != value) out.push_back(str_cat({what, " added ", key, " ", value}));
    }
  };
  map_changes(before.content_types.defaults, after.content_types.defaults, "default");
  map_changes(before.content_types.overrides, after.content_types.overrides, "override");
  return out;
}

// Saves, checks that the saved archive reads, and reopens it.
struct Saved {
  opc::Package package;
  WordDocument document;
};
Saved save_and_reopen(const WordDocument& edited) {
  auto bytes = serialize_document_to_bytes(edited);
  EXPECT_TRUE(bytes.ok()) << error_text(bytes.error());
  if (!bytes) return {};
  auto package = opc::read_package_from_bytes(*bytes);
  EXPECT_TRUE(package.ok());
  if (!package) return {};
  return {*package, open_fixture(*package)};
}

// The relationship `id` of `source` in `package`, or nothing.
std::optional<opc::Relationship> relationship_of(const opc::Package& package, std::string_view source,
                                                 std::string_view id) {
  if (const opc::RelationshipSet* set = opc::part_relationships(package, source))
    for (const opc::Relationship& r : set->relationships)
      if (r.id == id) return r;
  return std::nullopt;
}

std::string run_texts(const std::vector<oxml::CT_P>& paragraphs) {
  std::string out;
  for (const oxml::CT_P& p : paragraphs)
    for (const oxml::CT_R& r : p.runs)
      for (const oxml::RunContent& c : r.content)
        if (const auto* t = std::get_if<oxml::RunText>(&c)) out += t->value.text;
  return out;
}

// The document of full_word_package() with its header as the default header of the
// final section and a footnote referenced from the body.
opc::Package base_package() {
  opc::Package p = full_word_package();
  p.parts["/word/document.xml"] = main_part_xml(
      "<w:p><w:r><w:t>body</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/></w:sectPr>");
  return p;
}

TEST(StoryEditSave, HeaderAdded) {
  const opc::Package original = base_package();
  WordDocument doc = open_fixture(original);
  // What an edit that adds a first-page header leaves: the story part with its own
  // link under a provisional id, the main part's relationship to it under another, and
  // the section's reference.
  const std::string header = "/word/header2.xml";
  add_part(doc.package, header,
           testing::word_part_xml("hdr", "<w:p><w:hyperlink xmlns:r=\"http://schemas.openxmlformats.org/"
                                         "officeDocument/2006/relationships\" r:id=\"provLink\"><w:r><w:t>first</w:t>"
                                         "</w:r></w:hyperlink></w:p>"),
           std::string(kHeaderContentType));
  opc::part_relationships_or_insert(doc.package, header)
      .relationships.push_back(relationship("provLink", kHyperlinkType, "http://example.com/first", "External"));
  opc::part_relationships_or_insert(doc.package, doc.main_part_name)
      .relationships.push_back(relationship("provHeader", kHeaderRelationshipType, "header2.xml"));
  oxml::HdrFtrRef ref;
  ref.hdr_ftr_type = oxml::HdrFtrType::First;
  ref.rel_id = "provHeader";
  doc.body.edit().body.section_properties->header_refs.push_back(ref);
  doc.identifier_inventory.authored_stories.insert(header);

  const Saved saved = save_and_reopen(doc);
  EXPECT_EQ(package_changes(original, saved.package),
            (Names{"part changed /word/document.xml", "part added /word/header2.xml",
                   "relationship added /word/document.xml rId9 header header2.xml",
                   "relationship added /word/header2.xml rId0 hyperlink http://example.com/first (external)",
                   "override added /word/header2.xml " + std::string(kHeaderContentType)}));

  // The section names both headers; each reference leads to its part.
  const auto& refs = saved.document.body->body.section_properties->header_refs;
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].rel_id, "rId8");
  EXPECT_EQ(refs[1].hdr_ftr_type, oxml::HdrFtrType::First);
  const auto to_header = relationship_of(saved.package, "/word/document.xml", refs[1].rel_id);
  ASSERT_TRUE(to_header);
  EXPECT_EQ(opc::resolve_relationship_target("/word/document.xml", to_header->target), header);
  // The header's link names the relationship that the header part now holds.
  const std::string_view header_xml = *opc::part_data(saved.package, header);
  EXPECT_NE(header_xml.find("r:id=\"rId0\""), std::string_view::npos) << header_xml;
  EXPECT_EQ(header_xml.find("provLink"), std::string_view::npos) << header_xml;
  // Saved again, nothing changes.
  EXPECT_EQ(package_changes(saved.package, save_and_reopen(saved.document).package), Names{});
}

TEST(StoryEditSave, ParagraphWithLinkAddedToAStoredHeader) {
  const opc::Package original = base_package();
  WordDocument doc = open_fixture(original);
  // Headers have no model: an edit rewrites the stored bytes and records the
  // relationship it added under a provisional id.
  const std::string header = "/word/header1.xml";
  std::string xml(*opc::part_data(doc.package, header));
  const std::string added =
      "<w:p><w:hyperlink xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "r:id=\"provLink\"><w:r><w:t>added</w:t></w:r></w:hyperlink></w:p>";
  xml.insert(xml.rfind("</w:hdr>"), added);
  opc::put_part(doc.package, header, xml);
  opc::part_relationships_or_insert(doc.package, header)
      .relationships.push_back(relationship("provLink", kHyperlinkType, "http://example.com/added", "External"));
  doc.identifier_inventory.authored_relationship_ids[header] = {"provLink"};

  const Saved saved = save_and_reopen(doc);
  EXPECT_EQ(package_changes(original, saved.package),
            (Names{"part changed /word/header1.xml",
                   "relationship added /word/header1.xml rId0 hyperlink http://example.com/added (external)"}));
  const std::string_view now = *opc::part_data(saved.package, header);
  EXPECT_NE(now.find("r:id=\"rId0\"><w:r><w:t>added</w:t>"), std::string_view::npos) << now;
  EXPECT_EQ(package_changes(saved.package, save_and_reopen(saved.document).package), Names{});
}

TEST(StoryEditSave, FootnotesAddedEditedAndRemoved) {
  const opc::Package original = base_package();
  const struct {
    const char* name;
    void (*edit)(WordDocument&);
    std::vector<int32_t> notes;     // the ids the reopened footnotes part holds
    std::vector<int32_t> references;  // the footnote references of the reopened body
    std::string texts;
    Names changes;
  } cases[] = {
      {"added",
       [](WordDocument& d) {
         oxml::Note note;
         note.id = 2;
         note.paragraphs.emplace_back();
         note.paragraphs.back().runs.push_back(oxml::new_text_run("added note"));
         d.footnotes.push_back(std::move(note));
         oxml::CT_P p;
         p.runs.push_back(oxml::new_text_run("see"));
         oxml::CT_R ref;
         ref.content.push_back(oxml::FootnoteRef{2});
         p.runs.push_back(std::move(ref));
         d.body.edit().body.items.push_back(std::move(p));
       },
       {1, 2}, {1, 2}, "noteadded note", {"part changed /word/document.xml", "part changed /word/footnotes.xml"}},
      {"paragraph added to the held note",
       [](WordDocument& d) {
         d.footnotes[0].paragraphs.emplace_back();
         d.footnotes[0].paragraphs.back().runs.push_back(oxml::new_text_run(" more"));
       },
       {1}, {1}, "note more", {"part changed /word/footnotes.xml"}},
      {"removed",
       [](WordDocument& d) {
         d.footnotes.clear();
         std::get<oxml::CT_P>(d.body.edit().body.items.at(0)).runs.pop_back();
       },
       {}, {}, "", {"part changed /word/document.xml", "part changed /word/footnotes.xml"}},
  };
  for (const auto& c : cases) {
    WordDocument doc = open_fixture(original);
    ASSERT_EQ(doc.footnotes.size(), 1u);
    c.edit(doc);
    doc.footnotes_modified = true;
    const Saved saved = save_and_reopen(doc);
    EXPECT_EQ(package_changes(original, saved.package), c.changes) << c.name;
    std::vector<int32_t> notes;
    std::vector<oxml::CT_P> paragraphs;
    for (const oxml::Note& n : saved.document.footnotes) {
      notes.push_back(n.id);
      paragraphs.insert(paragraphs.end(), n.paragraphs.begin(), n.paragraphs.end());
    }
    EXPECT_EQ(notes, c.notes) << c.name;
    EXPECT_EQ(run_texts(paragraphs), c.texts) << c.name;
    std::vector<int32_t> references;
    for (const oxml::BodyItem& item : saved.document.body->body.items)
      if (const auto* p = std::get_if<oxml::CT_P>(&item))
        for (const oxml::CT_R& r : p->runs)
          for (const oxml::RunContent& content : r.content)
            if (const auto* f = std::get_if<oxml::FootnoteRef>(&content)) references.push_back(f->id);
    EXPECT_EQ(references, c.references) << c.name;
  }
}

TEST(StoryEditSave, PictureAdded) {
  const opc::Package original = base_package();
  WordDocument doc = open_fixture(original);
  // What an edit that inserts a picture leaves: the image part under a name of its
  // choosing, a relationship to it under a provisional id, and a drawing run.
  add_part(doc.package, "/word/media/inserted.png", "png bytes");
  doc.package.content_types.defaults["png"] = "image/png";
  opc::part_relationships_or_insert(doc.package, doc.main_part_name)
      .relationships.push_back(relationship("provImage", kImageRelationshipType, "media/inserted.png"));
  oxml::CT_Inline form;
  form.extent_cx = form.extent_cy = 914400;
  form.embed_id = "provImage";
  oxml::CT_Drawing drawing;
  drawing.inline_ = form;
  oxml::CT_R run;
  run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(drawing)});
  oxml::CT_P p;
  p.runs.push_back(std::move(run));
  doc.body.edit().body.items.push_back(std::move(p));

  const Saved saved = save_and_reopen(doc);
  EXPECT_EQ(package_changes(original, saved.package),
            (Names{"part changed /word/document.xml", "part added /word/media/image1.png",
                   "relationship added /word/document.xml rId9 image media/image1.png", "default added png image/png"}));

  // The reopened drawing names the relationship, which leads to the image's bytes.
  const auto& last = std::get<oxml::CT_P>(saved.document.body->body.items.back());
  ASSERT_EQ(last.runs.size(), 1u);
  const oxml::CT_Drawing& read = *std::get<oxml::Drawing>(last.runs[0].content.at(0)).value;
  ASSERT_TRUE(read.inline_);
  const auto to_image = relationship_of(saved.package, "/word/document.xml", read.inline_->embed_id);
  ASSERT_TRUE(to_image) << read.inline_->embed_id;
  EXPECT_EQ(opc::part_data(saved.package, opc::resolve_relationship_target("/word/document.xml", to_image->target)),
            std::optional<std::string_view>("png bytes"));
  EXPECT_EQ(read.inline_->extent_cx, 914400);
  EXPECT_GT(read.inline_->doc_pr_id, 0u);
  EXPECT_EQ(package_changes(saved.package, save_and_reopen(saved.document).package), Names{});
}

}  // namespace story_edit_save_test
}  // namespace tavro::document
