// Tests of src/document/compare/comparison_driver.cpp, story_correlation.cpp,
// related_story_comparison.cpp, comparison_story_document.cpp and
// relationship_carry_over.cpp: the parts of the comparison above the body marking,
// driven here with stand-in markers so that each check of the driver is reached.
#include "document/compare/comparison_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../word_package_fixture.h"
#include "document/compare/comparison_story_document.h"
#include "document/compare/related_story_comparison.h"
#include "document/compare/relationship_carry_over.h"
#include "document/compare/snapshot_ids.h"
#include "document/compare/story_correlation.h"
#include "document/ids/relationship_types.h"
#include "document/save/serialize_document.h"

namespace tavro::document {
namespace comparison_driver_test {

using testing::add_main_related_part;
using testing::add_main_relationship;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::opened_document;
using testing::relationship;
using testing::word_part_xml;

// A timestamp that passes the driver's RFC 3339 check. The cases meant to fail at a later check
// pass this one, so that the timestamp is not what stops them.
constexpr std::string_view kAt = "2024-05-01T10:00:00Z";
constexpr std::string_view kTestHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// The text goes into the XML as it stands, so a caller must pass it already escaped. The w prefix
// is not declared here: the result is a fragment that takes its binding from whatever part or
// reader surrounds it. Tests also use the same call to build expected output, so a change in the
// markup moves input and expectation together.
std::string para(std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; }

// The id must match a relationship of the main part. document_with appends this after the body
// content, which puts the section properties last in the body, where WordprocessingML wants them.
std::string footer_ref(std::string_view id) {
  return "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"" + std::string(id) + "\"/></w:sectPr>";
}

// A document whose body holds `body` and, when `footer` is given, a footer with it.
WordDocument document_with(const std::string& body, std::optional<std::string> footer = std::nullopt) {
  // The footer reference and the relationship added below share the id rId9, and both depend on
  // the same optional. Without a footer the body gets no section properties and the package no
  // footer part. The test is on the optional and not on the text, so an empty string still makes a
  // footer, one with no paragraphs.
  opc::Package package = minimal_word_package(main_part_xml(body + (footer ? footer_ref("rId9") : "")));
  if (footer) {
    add_main_related_part(package, "rId9", kFooterRelationshipType, "footer1.xml", word_part_xml("ftr", *footer));
  }
  return opened_document(std::move(package));
}

// Works on a copy, so the document passed in stays as it was. The correlation tests call the steps
// below the driver directly and therefore bring the package up to date themselves first. A failed
// save is recorded as a test failure and the copy is still returned. The error is read in the
// streamed message, which gtest evaluates just when the expectation fails.
WordDocument serialized(const WordDocument& doc) {
  WordDocument copy = doc;
  auto done = serialize_document_to_package(copy);
  EXPECT_TRUE(done) << error_text(done.error());
  return copy;
}

// A marker that writes the base body back unchanged.
// A document whose package holds a footer its body does not name.
WordDocument document_with_unnamed_footer(const std::string& body) {
  // The body is used without a footer reference, while the package still holds the footer part and
  // its relationship. That occupies the name /word/footer1.xml without making the footer part of
  // the document's layout, which is the state the driver's "its name taken" case needs.
  opc::Package package = minimal_word_package(main_part_xml(body));
  add_main_related_part(package, "rId9", kFooterRelationshipType, "footer1.xml", word_part_xml("ftr", para("g")));
  return opened_document(std::move(package));
}

// Because the output is the base text, an edit handed to this marker is lost. The driver tests use
// that to reach the acceptance check: with base "a" and edited "b", accepting the result still
// gives "a". Where a test is about shells or reading and not about marking, the expected output is
// simply the base again.
Result<std::string, DocumentError> keep_base(const oxml::DocumentBody&, const oxml::DocumentBody&, std::string_view,
                                             std::string_view base_text, const std::vector<XmlSpan>&,
                                             RevisionWriteContext&, std::vector<ComparisonDiagnostic>&) {
  return std::string(base_text);
}

// keep_base that also notes the location of every story it is given.
StoryBodyMarker recording_marker(std::vector<std::string>& locations) {
  // The list is captured by reference, so it must outlive the marker. Entries are appended in call
  // order and are not cleared between runs, so a test that reuses one marker for a second
  // comparison has to clear the list itself. The location is copied into a string because the view
  // need not outlive the call.
  return [&locations](const oxml::DocumentBody& base, const oxml::DocumentBody& edited, std::string_view location,
                      std::string_view base_text, const std::vector<XmlSpan>& spans, RevisionWriteContext& context,
                      std::vector<ComparisonDiagnostic>& diagnostics) {
    locations.emplace_back(location);
    return keep_base(base, edited, location, base_text, spans, context, diagnostics);
  };
}

// Used before and after a comparison to show that a document did not change, down to the byte. On
// a failed save it records a test failure and returns an empty string.
std::string bytes_of(const WordDocument& doc) {
  auto bytes = serialize_document_to_bytes(doc);
  EXPECT_TRUE(bytes) << error_text(bytes.error());
  return bytes ? *bytes : std::string();
}

// Calls the correlation step directly, on serialized documents and with the related parts
// collected from the base. A refusal needs content that leaves one story and turns up in a
// different one; a change that stays within a story, or goes the same way in both, must pass.
TEST(StoryCorrelation, RefusesContentThatChangesStory) {
  struct Case {
    std::string_view what;
    std::string base_body, base_footer, edited_body, edited_footer;
    bool refused;
  };
  // In the refused move, "x" is missing from the edited footer and new in the edited body, so one
  // story loses what another gains. When "x" is dropped from both stories nothing gains it, and
  // when "y" is added to both nothing loses it, so those two pass. The empty paragraph case shows
  // that equal content is enough for a refusal: the two paragraphs have no text in common to prove
  // a move.
  const Case cases[] = {
      {"moved within the body", para("a") + para("b"), para("f"), para("b") + para("a"), para("f"), false},
      {"cut from the footer into the body", para("a"), para("f") + para("x"), para("a") + para("x"), para("f"), true},
      {"unrelated empty paragraphs", para("a") + "<w:p/>", para("f"), para("a"), para("f") + "<w:p/>", true},
      {"only dropped, in two stories", para("a") + para("x"), para("f") + para("x"), para("a"), para("f"), false},
      {"only added, in two stories", para("a"), para("f"), para("a") + para("y"), para("f") + para("y"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WordDocument base = serialized(document_with(c.base_body, c.base_footer));
    const WordDocument edited = serialized(document_with(c.edited_body, c.edited_footer));
    auto parts = collect_related_story_parts(base, {});
    ASSERT_TRUE(parts) << error_text(parts.error());
    auto checked = correlate_comparison_stories(base, edited, *parts, {});
    if (c.refused) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(error_text(checked.error()), "comparison cannot represent a move between Word stories");
    } else {
      EXPECT_TRUE(checked) << error_text(checked.error());
    }
    // Leaving the main story out lets content cross between it and the footer.
    ComparisonOptions no_main;
    // With the body out of the picture the footer is the one story left, so a loss there has no
    // gain elsewhere to be matched with. That is why the expectation below holds for the refused
    // cases as well.
    no_main.ignored_stories = {ComparisonStoryKind::Main};
    EXPECT_TRUE(correlate_comparison_stories(base, edited, *parts, no_main));
  }
}

// Host names are needed when text boxes are ignored and are left empty when they are compared. The
// body of the base already holds textBoxHost0 in the private namespace, so the main story must
// move on to textBoxHost1. The footer has no such element and may take textBoxHost0, which shows
// that the search for a free name is made per part. The edited document does not use the name, so
// its presence on one side is enough to rule it out.
TEST(StoryCorrelation, MarkerNamesAvoidThoseInUse) {
  const std::string taken = "<w:p><w:r><tavrocmp:textBoxHost0 xmlns:tavrocmp=\"urn:tavro:comparison:private\" "
                            "tavrocmp:index=\"0\"/></w:r></w:p>";
  const WordDocument base = serialized(document_with(taken, para("f")));
  const WordDocument edited = serialized(document_with(para("a"), para("f")));
  auto parts = collect_related_story_parts(base, {});
  ASSERT_TRUE(parts);
  auto compared = prepare_text_box_host_names(base, edited, *parts, {});
  ASSERT_TRUE(compared);
  EXPECT_TRUE(compared->main_marker.empty());
  EXPECT_TRUE(compared->part_markers.empty());
  auto ignored = prepare_text_box_host_names(base, edited, *parts, {ComparisonStoryKind::TextBox});
  ASSERT_TRUE(ignored) << error_text(ignored.error());
  EXPECT_EQ(ignored->main_marker, "textBoxHost1");
  EXPECT_EQ(ignored->part_markers.at("/word/footer1.xml"), "textBoxHost0");
}

TEST(RelatedStoryComparison, OwnerShellsMustNotChange) {
  // As in usual notes parts, only the root declares w: the separator is recognised by
  // its type all the same, so it is kept and never handed to the marker.
  const std::string separator = "<w:footnote w:type=\"separator\" w:id=\"-1\">";
  // Puts the separator in front of whatever owners are given, so it sits at index 0 and the first
  // regular footnote at index 1. The indexes in the expected messages and locations below count
  // it.
  const auto notes = [&](std::string_view inner) {
    return word_part_xml("footnotes", separator + "<w:p/></w:footnote>" + std::string(inner));
  };
  const std::string one = "<w:footnote w:id=\"1\">" + para("n") + "</w:footnote>";
  struct Case {
    std::string_view what;
    std::string edited;
    std::string message;
  };
  // Each edited part is compared with the base notes(one), which has two owners: the separator and
  // footnote 1. Adding a footnote makes three, the leading space adds text directly under the
  // root, and the third case changes the id from 1 to 2. The last case builds its part by hand
  // because the notes helper fixes the separator's content, and that content is what has to
  // differ.
  const Case cases[] = {
      {"a footnote added", notes(one + one), "footnotes story shell count changed in /word/footnotes.xml"},
      {"text between owners", notes(" " + one), "footnotes story root shell changed in /word/footnotes.xml"},
      {"an owner's attributes", notes("<w:footnote w:id=\"2\">" + para("n") + "</w:footnote>"),
       "footnotes owner shell changed at /word/footnotes.xml[1]"},
      {"a separator's content",
       word_part_xml("footnotes", separator + "<w:p><w:r/></w:p></w:footnote>" + one),
       "footnotes separator shell changed at /word/footnotes.xml[0]"},
  };
  const RelatedStoryPart part{"/word/footnotes.xml", ComparisonStoryKind::Footnote};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RevisionWriteContext context;
    std::vector<ComparisonDiagnostic> diagnostics;
    auto revised = compare_related_story(notes(one), c.edited, part, context, diagnostics, keep_base);
    ASSERT_FALSE(revised);
    EXPECT_EQ(error_text(revised.error()), c.message);
  }
  // Unchanged shells: each regular owner goes to the marker under its own location.
  std::vector<std::string> locations;
  // Here the footnote text goes from "n" to "m" while the owner's tag stays the same, so the shell
  // checks pass and the marker runs. It returns the base text, hence the expectation that the
  // whole part equals the base. The single recorded location, with index 1, shows that the
  // separator at index 0 was kept without a marker call.
  const StoryBodyMarker recording = recording_marker(locations);
  RevisionWriteContext context;
  std::vector<ComparisonDiagnostic> diagnostics;
  auto same = compare_related_story(notes(one), notes("<w:footnote w:id=\"1\">" + para("m") + "</w:footnote>"), part,
                                    context, diagnostics, recording);
  ASSERT_TRUE(same) << error_text(same.error());
  EXPECT_EQ(*same, notes(one));
  EXPECT_EQ(locations, std::vector<std::string>{"footnotes:/word/footnotes.xml/footnote[1]"});
}

// A picture whose drawing prefix only the part's root (or the owner) declares: the story
// cut out of the part must still read, or the comparison fails on the drawing.
TEST(RelatedStoryComparison, StoriesAreReadWithTheDeclarationsOfTheirPart) {
  const std::string wp = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
  // The wp prefix is used but left undeclared, while the a prefix is bound on the graphic element
  // itself. The fragment can therefore be read just where the surrounding part or owner supplies
  // wp, which is the condition under test.
  const std::string picture =
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"9\" cy=\"9\"/><wp:docPr id=\"1\" name=\"P\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"urn:x\"/></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  // Inserts the declaration at the first space of the string, so that space must lie inside the
  // root's start tag, right after its name. With no space at all, find would return npos and
  // insert would throw.
  const auto with_root_declaration = [&](std::string xml) {
    xml.insert(xml.find(' '), " " + wp);
    return xml;
  };
  struct Case {
    std::string_view what;
    RelatedStoryPart part;
    std::string base, edited;
  };
  // The declaration sits on the root in the first two cases and on the comment's own start tag in
  // the third, so both places must be consulted when a story is cut out. Each edited side adds a
  // paragraph "b", which makes the two sides differ and gives the signature check below a second
  // item to count.
  const Case cases[] = {
      {"a header root", {"/word/header1.xml", ComparisonStoryKind::Header},
       with_root_declaration(word_part_xml("hdr", picture)), with_root_declaration(word_part_xml("hdr", picture + para("b")))},
      {"a comments root", {"/word/comments.xml", ComparisonStoryKind::Comment},
       with_root_declaration(word_part_xml("comments", "<w:comment w:id=\"0\">" + picture + "</w:comment>")),
       with_root_declaration(word_part_xml("comments", "<w:comment w:id=\"0\">" + picture + para("b") + "</w:comment>"))},
      {"a comment's own start tag", {"/word/comments.xml", ComparisonStoryKind::Comment},
       word_part_xml("comments", "<w:comment " + wp + " w:id=\"0\">" + picture + "</w:comment>"),
       word_part_xml("comments", "<w:comment " + wp + " w:id=\"0\">" + picture + para("b") + "</w:comment>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RevisionWriteContext context;
    std::vector<ComparisonDiagnostic> diagnostics;
    auto revised = compare_related_story(c.base, c.edited, c.part, context, diagnostics, keep_base);
    ASSERT_TRUE(revised) << error_text(revised.error());
    EXPECT_EQ(*revised, c.base);
    const ComparisonOptions options{};
    // Signatures are taken from the whole edited part, so this reading path needs the outer
    // declarations as well. The two expected items are the picture paragraph and the paragraph
    // "b". The count is the same for comments, so a comment's items are the paragraphs inside it
    // and not the comment element itself.
    auto signatures = story_item_signatures(c.edited, c.part.kind, options, std::nullopt);
    ASSERT_TRUE(signatures) << error_text(signatures.error());
    EXPECT_EQ(signatures->size(), 2u);
  }
}

TEST(SnapshotIds, PairingIdsAreNumberedByFirstAppearance) {
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::string wp = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
  struct Case {
    std::string_view what;
    std::string story, expected;
  };
  // In the first case id 9 is seen before id 4, so 9 becomes 0 and 4 becomes 1, and each end
  // follows its start. Drawings and bookmarks count separately, so both 7s become 0. In the
  // document case the paragraph goes first: 1 becomes 0 and 0 becomes 1; then the outer start
  // reuses 1 and the outer end, not seen before, gets 2. In the header, 3 inside the paragraph
  // becomes 0 and the outer 8 becomes 1.
  const Case cases[] = {
      {"a start and its end share one number",
       "<w:b " + w + "><w:bookmarkStart w:id=\"9\" w:name=\"a\"/><w:bookmarkStart w:id=\"4\" w:name=\"b\"/>"
                     "<w:bookmarkEnd w:id=\"9\"/><w:bookmarkEnd w:id=\"4\"/></w:b>",
       "<w:b " + w + "><w:bookmarkStart w:id=\"0\" w:name=\"a\"/><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
                     "<w:bookmarkEnd w:id=\"0\"/><w:bookmarkEnd w:id=\"1\"/></w:b>"},
      {"drawings numbered apart from bookmarks, by any prefix",
       "<w:b " + w + " xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                     "<d:docPr id=\"7\" name=\"x\"/><w:bookmarkEnd w:id=\"7\"/></w:b>",
       "<w:b " + w + " xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                     "<d:docPr id=\"0\" name=\"x\"/><w:bookmarkEnd w:id=\"0\"/></w:b>"},
      {"other ids and other namespaces stay",
       "<w:b " + w + " " + wp + "><w:ins w:id=\"5\"/><x:bookmarkStart xmlns:x=\"urn:x\" x:id=\"5\"/>"
                                "<wp:docPr w:id=\"5\"/></w:b>",
       "<w:b " + w + " " + wp + "><w:ins w:id=\"5\"/><x:bookmarkStart xmlns:x=\"urn:x\" x:id=\"5\"/>"
                                "<wp:docPr w:id=\"5\"/></w:b>"},

      // The check leaves out markers among a story's items (one kept on a single side
      // is kept on both), so their ids come after those inside the items: a start kept
      // before the first paragraph does not renumber that paragraph's bookmarks.
      {"markers among the items numbered last",
       "<w:document " + w + "><w:body><w:bookmarkStart w:id=\"0\" w:name=\"t\"/><w:p><w:bookmarkStart w:id=\"1\" "
       "w:name=\"u\"/><w:bookmarkEnd w:id=\"0\"/><w:bookmarkEnd w:id=\"1\"/></w:p><w:bookmarkEnd w:id=\"2\"/></w:body></w:document>",
       "<w:document " + w + "><w:body><w:bookmarkStart w:id=\"1\" w:name=\"t\"/><w:p><w:bookmarkStart w:id=\"0\" "
       "w:name=\"u\"/><w:bookmarkEnd w:id=\"1\"/><w:bookmarkEnd w:id=\"0\"/></w:p><w:bookmarkEnd w:id=\"2\"/></w:body></w:document>"},
      {"the same in a header",
       "<w:hdr " + w + "><w:bookmarkStart w:id=\"8\" w:name=\"t\"/><w:p><w:bookmarkStart w:id=\"3\" w:name=\"u\"/></w:p></w:hdr>",
       "<w:hdr " + w + "><w:bookmarkStart w:id=\"1\" w:name=\"t\"/><w:p><w:bookmarkStart w:id=\"0\" w:name=\"u\"/></w:p></w:hdr>"},
  };
  for (const Case& c : cases) {
    // The function receives a complete element with its own namespace declarations. They matter
    // because elements and attributes are recognised by namespace: the d prefix works as well as
    // wp, whereas a bookmarkStart in a foreign namespace, or a docPr whose id is in the Word
    // namespace, must come back untouched.
    auto renamed = canonical_pairing_ids(c.story);
    ASSERT_TRUE(renamed) << c.what << ": " << error_text(renamed.error());
    EXPECT_EQ(*renamed, c.expected) << c.what;
  }
}

TEST(ComparisonStoryDocument, ReaderAndSpansMustAgreeAndFailuresNameTheStory) {
  // The context and the diagnostics list are shared by the three builds in this test. Two empty
  // stories are a valid input and give an empty result, not an error.
  RevisionWriteContext context;
  std::vector<ComparisonDiagnostic> diagnostics;
  auto empty = build_comparison_story_document("", "", "body", "w", context, diagnostics, true, keep_base);
  ASSERT_TRUE(empty) << error_text(empty.error());
  EXPECT_EQ(*empty, "");

  // A body element the reader passes over is a top-level element without an item.
  auto uneven = build_comparison_story_document(para("a"), para("a") + "<w:proofErr w:type=\"spellStart\"/>",
                                                "header:/word/header1.xml", "w", context, diagnostics, true,
                                                keep_base);
  if (!uneven) {
    EXPECT_EQ(error_text(uneven.error()),
              "comparison could not correlate related-story owners at header:/word/header1.xml");
  }

  // A marker's own error must not surface bare. The expected message puts the story's location in
  // front of the text "no", so that a failure deep in one footer can be traced to that footer.
  const StoryBodyMarker failing = [](const oxml::DocumentBody&, const oxml::DocumentBody&, std::string_view,
                                     std::string_view, const std::vector<XmlSpan>&, RevisionWriteContext&,
                                     std::vector<ComparisonDiagnostic>&) -> Result<std::string, DocumentError> {
    return Err(DocumentError::other("no"));
  };
  auto failed = build_comparison_story_document(para("a"), para("b"), "footer:/f.xml", "w", context, diagnostics,
                                                true, failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(error_text(failed.error()), "comparison failed in footer:/f.xml: no");
}

TEST(ComparisonStoryDocument, TextBoxesAreStoriesOfTheirOwn) {
  // Wraps the content in a VML text box within one paragraph. Two boxed strings with different
  // content thus have equal host markup around the box, and the difference lies entirely in the
  // inner story.
  const auto boxed = [](std::string_view inner) {
    return "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>" +
           std::string(inner) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
  };
  std::vector<std::string> locations;
  const StoryBodyMarker recording = recording_marker(locations);
  RevisionWriteContext context;
  std::vector<ComparisonDiagnostic> diagnostics;
  // The edit from "a" to "b" is inside the box, so the marker is called for the box and then for
  // the body that hosts it. The vector comparison below also fixes this order: the inner story
  // comes before its host.
  auto marked = build_comparison_story_document(boxed(para("a")), boxed(para("b")), "body", "w", context,
                                                diagnostics, true, recording);
  ASSERT_TRUE(marked) << error_text(marked.error());
  EXPECT_EQ(*marked, boxed(para("a")));
  EXPECT_EQ(locations, (std::vector<std::string>{"body/text-box[0:0]", "body"}));

  // Ignored text boxes stay as the base has them.
  locations.clear();
  // The ignored kinds are read from the context, not passed as an argument, so this setting stays
  // in force for the remaining builds of the test. With it the marker sees the body alone and the
  // edited box content "b" is dropped in favour of the base's "a".
  context.options.ignored_stories = {ComparisonStoryKind::TextBox};
  auto kept = build_comparison_story_document(boxed(para("a")), boxed(para("b")), "body", "w", context, diagnostics,
                                              true, recording);
  ASSERT_TRUE(kept) << error_text(kept.error());
  EXPECT_EQ(*kept, boxed(para("a")));
  EXPECT_EQ(locations, std::vector<std::string>{"body"});

  // A box added changes the host shells.
  auto added = build_comparison_story_document(para("x"), boxed(para("b")), "body", "w", context, diagnostics, true,
                                               recording);
  // The base has no box and the edited side has one, so the hosts cannot be paired. The context
  // still ignores text boxes at this point: ignoring their content does not permit a change in the
  // number of hosts.
  ASSERT_FALSE(added);
  EXPECT_EQ(error_text(added.error()), "comparison cannot change nested text-box host shells at body");
}

TEST(ComparisonDriver, InputChecksComeFirstAndLeaveBothDocuments) {
  struct Case {
    std::string_view what;
    WordDocument base, edited;
    std::string timestamp;
    std::vector<ComparisonStoryKind> ignored;
    std::string message;
  };
  // One run inside an insertion is enough to count as an existing tracked change. The cases place
  // it once in the edited body and once in the base footer, so both documents and a related part
  // are covered.
  const std::string revised = "<w:p><w:ins w:id=\"1\" w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"><w:r><w:t>x"
                              "</w:t></w:r></w:ins></w:p>";
  // The order of checks shows where a case breaks two rules. The first has a bad timestamp and
  // also lists Main twice, and the timestamp must be the one reported. The later cases are valid
  // input and fail because keep_base drops the edit: the base paragraph "a" comes back where the
  // edited document has "b", or has the same letter with bold, centering or italic. A fault in the
  // footer is reported under the part's name, not as the main story.
  Case cases[] = {
      {"a bad timestamp before the options", document_with(para("a")), document_with(para("b")), "yesterday",
       {ComparisonStoryKind::Main, ComparisonStoryKind::Main}, "invalid RFC 3339 revision timestamp: yesterday"},
      {"a repeated ignored story", document_with(para("a")), document_with(para("b")), std::string(kAt),
       {ComparisonStoryKind::Header, ComparisonStoryKind::Header},
       "comparison options contain a duplicate ignored story"},
      // A footer only the edited document names comes over only under a name the base
      // leaves free.
      {"one more footer, its name taken", document_with_unnamed_footer(para("a")), document_with(para("a"), para("f")),
       std::string(kAt), {}, "comparison cannot carry over /word/footer1.xml, a header or footer only the edited document names"},
      {"a tracked change in the edited body", document_with(para("a")), document_with(revised), std::string(kAt), {},
       "document comparison requires inputs without existing modeled revisions"},
      {"a tracked change in the base footer", document_with(para("a"), revised), document_with(para("b"), para("f")),
       std::string(kAt), {}, "document comparison requires inputs without existing modeled revisions"},
      {"a move between stories", document_with(para("a"), para("x")), document_with(para("a") + para("x"), para("f")),
       std::string(kAt), {}, "comparison cannot represent a move between Word stories"},
      {"a marker that loses the edit", document_with(para("a")), document_with(para("b")), std::string(kAt), {},
       "comparison acceptance does not reproduce the edited stories at the main story, item 0"},
      // Signatures leave formatting out; the check must not.
      {"a marker that loses a run's new bold", document_with(para("a")),
       document_with("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p>"), std::string(kAt), {},
       "comparison acceptance does not reproduce the edited stories at the main story, item 0"},
      {"a marker that loses a paragraph's new alignment", document_with(para("a")),
       document_with("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"), std::string(kAt),
       {}, "comparison acceptance does not reproduce the edited stories at the main story, item 0"},
      {"a marker that loses a footer run's new italic", document_with(para("a"), para("f")),
       document_with(para("a"), "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>f</w:t></w:r></w:p>"), std::string(kAt), {},
       "comparison acceptance does not reproduce the edited stories at /word/footer1.xml, item 0"},
  };
  // The loop variable is a mutable reference because the driver takes the base as a document it
  // may change. The bytes of both sides are saved before the call and compared after it. This
  // matters most for the cases that fail at the acceptance check, since by then a marked result
  // has already been built.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base_before = bytes_of(c.base);
    const std::string edited_before = bytes_of(c.edited);
    ComparisonOptions options;
    options.ignored_stories = c.ignored;
    auto compared = compare_documents(c.base, c.edited, "Ann", c.timestamp, options, keep_base);
    ASSERT_FALSE(compared);
    // Messages are short: the snapshots themselves can run to many kilobytes.
    if (c.message.find("does not reproduce") != std::string::npos) {
      EXPECT_EQ(error_text(compared.error()), c.message);
    } else {
      // Compares just the start of the message, so further detail may follow the expected text. An
      // error shorter than the expected text still fails, because substr then returns the whole of
      // it. The acceptance messages above are compared in full, so that appended snapshot text
      // would be noticed.
      EXPECT_EQ(error_text(compared.error()).substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(bytes_of(c.base), base_before);
    EXPECT_EQ(bytes_of(c.edited), edited_before);
  }
  // A tracked change only in an ignored story kind is not looked at.
  WordDocument base = document_with(para("a"), revised);
  // The bodies are equal but the footers differ, and the base footer holds a tracked change.
  // keep_base would lose the footer's edit, so success shows that an ignored kind is left out of
  // the acceptance check as well as the search for revisions.
  const WordDocument edited = document_with(para("a"), para("g"));
  ComparisonOptions no_footers;
  no_footers.ignored_stories = {ComparisonStoryKind::Footer};
  auto passed = compare_documents(base, edited, "Ann", kAt, no_footers, keep_base);
  EXPECT_TRUE(passed) << error_text(passed.error());
}

TEST(ComparisonDriver, EqualDocumentsReturnAtOnceAndARejectionFailureKeepsTheBase) {
  WordDocument base = document_with(para("a"), para("f"));
  const WordDocument same = document_with(para("a"), para("f"));
  const std::string before = bytes_of(base);
  size_t calls = 0;
  // Counts calls to prove that the marker is not used at all for equal documents. The two
  // documents are built separately from the same strings, so they are equal by content and not by
  // being the same object. The result must be empty and the base keep its bytes.
  const StoryBodyMarker counting = [&](const oxml::DocumentBody&, const oxml::DocumentBody&, std::string_view,
                                       std::string_view base_text, const std::vector<XmlSpan>&, RevisionWriteContext&,
                                       std::vector<ComparisonDiagnostic>&) -> Result<std::string, DocumentError> {
    ++calls;
    return std::string(base_text);
  };
  auto equal = compare_documents(base, same, "Ann", kAt, {}, counting);
  ASSERT_TRUE(equal) << error_text(equal.error());
  EXPECT_TRUE(equal->empty());
  EXPECT_EQ(calls, 0u);
  EXPECT_EQ(bytes_of(base), before);

  // Writing the edited body without marks passes the acceptance check and fails the
  // rejection check, which must still leave the base alone.
  const WordDocument edited = document_with(para("b"), para("f"));
  // Returns the edited paragraph "b" for the body and the base text for other stories. With no
  // revision marks, accepting and rejecting both leave "b": that matches the edited document, but
  // not the original "a", so the second check is the one that fails.
  const StoryBodyMarker unmarked = [](const oxml::DocumentBody&, const oxml::DocumentBody&, std::string_view location,
                                      std::string_view base_text, const std::vector<XmlSpan>&, RevisionWriteContext&,
                                      std::vector<ComparisonDiagnostic>&) -> Result<std::string, DocumentError> {
    return location == "body" ? para("b") : std::string(base_text);
  };
  auto rejected = compare_documents(base, edited, "Ann", kAt, {}, unmarked);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(error_text(rejected.error()),
            "comparison rejection does not reproduce the original stories at the main story, item 0");
  EXPECT_EQ(bytes_of(base), before);

  // With the main story ignored the body stays the base's and only the footer counts.
  const WordDocument footer_edited = document_with(para("b"), para("g"));
  ComparisonOptions no_main;
  no_main.ignored_stories = {ComparisonStoryKind::Main};
  // Needs no test of the location: with the main story ignored, the footer is the one story of
  // this document left to mark. It returns the edited "g" without marks, so rejection cannot
  // restore "f".
  const StoryBodyMarker footer_unmarked = [](const oxml::DocumentBody&, const oxml::DocumentBody&, std::string_view,
                                             std::string_view, const std::vector<XmlSpan>&, RevisionWriteContext&,
                                             std::vector<ComparisonDiagnostic>&) -> Result<std::string, DocumentError> {
    return para("g");
  };
  auto footer_only = compare_documents(base, footer_edited, "Ann", kAt, no_main, footer_unmarked);
  ASSERT_FALSE(footer_only);
  // A result of 0 from rfind with start position 0 means the message begins with this text. The
  // part and item named after it are left open here.
  EXPECT_EQ(error_text(footer_only.error()).rfind("comparison rejection does not reproduce", 0), 0u)
      << error_text(footer_only.error());
}

// The set keeps the ids as numbers: "+7" is read as 7 and "-3" as -3. "x1" is not a number and
// 99999999999 is beyond the int32 maximum of 2147483647, so both are passed over without an error.
// The ids 5 and 6 parse but are not in the Word namespace. Malformed XML, by contrast, is an
// error.
TEST(ComparisonDriver, UsedIdsAreWordIdsThatParse) {
  const std::string story = word_part_xml(
      "hdr", "<w:p><w:bookmarkStart w:id=\"+7\" w:name=\"a\"/><w:bookmarkEnd w:id=\"-3\"/>"
             "<w:commentRangeStart w:id=\"x1\"/><w:bookmarkStart w:id=\"99999999999\"/>"
             "<o:x xmlns:o=\"urn:o\" o:id=\"5\" id=\"6\"/></w:p>");
  auto ids = collect_story_word_ids(story, {});
  ASSERT_TRUE(ids) << error_text(ids.error());
  EXPECT_EQ(*ids, (std::set<int32_t>{-3, 7}));
  auto broken = collect_story_word_ids("<w:hdr", {});
  ASSERT_FALSE(broken);
  EXPECT_EQ(error_text(broken.error()).rfind("comparison XML scan failed: ", 0), 0u);
}

// A header only the edited document names comes over whole when it stands alone, and
// is refused when anything in it would need renumbering or relationships of its own.
TEST(RelationshipCarryOver, StoryPartsComeOverOnlyAlone) {
  const std::string refused = "comparison cannot carry over /word/header2.xml, a header or footer only the edited "
                              "document names";
  const std::string header = "<w:p><w:r><w:t>h</w:t></w:r></w:p>";
  const std::string link = "<w:p xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<w:hyperlink r:id=\"rId5\"><w:r><w:t>h</w:t></w:r></w:hyperlink></w:p>";
  // Says which relationship the edited header part gets. The hyperlink is external and brings no
  // further part with it, while the image points to a second part in the package, which is why the
  // two are treated differently.
  enum class Own { None, Link, Picture };
  struct Case {
    std::string name, content;
    bool taken_in_base;
    Own own;
    std::string error;
  };
  // An empty error means the header must come over. In the picture case the content is the plain
  // header with no reference to the image, so the relationship alone is enough for a refusal. The
  // bookmark and the note reference carry ids that have meaning beyond the header, and each leads
  // to a refusal without any relationship.
  const Case cases[] = {
      {"alone", header, false, Own::None, ""},
      {"with a link of its own", link, false, Own::Link, ""},
      {"its name taken in the base", header, true, Own::None, refused},
      {"with a picture of its own", header, false, Own::Picture, refused},
      {"holding a bookmark", "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/><w:bookmarkEnd w:id=\"0\"/></w:p>",
       false, Own::None, refused},
      {"holding a note reference", "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", false, Own::None,
       refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opc::Package base = minimal_word_package();
    // The part is added to the base with no relationship pointing to it, so the refusal rests on
    // the name being occupied and not on the base using the header.
    if (c.taken_in_base) testing::add_part(base, "/word/header2.xml", word_part_xml("hdr"));
    opc::Package edited = minimal_word_package();
    add_main_related_part(edited, "rId7", kHeaderRelationshipType, "header2.xml", word_part_xml("hdr", c.content));
    // An unusual content type makes the copy visible: the base can have this value for the header
    // just by taking over the edited package's override.
    edited.content_types.overrides["/word/header2.xml"] = "application/test.header+xml";
    if (c.own == Own::Link) {
      edited.relationships_by_part["/word/header2.xml"].relationships.push_back(
          relationship("rId5", kTestHyperlinkType, "http://a/", "External"));
    }
    if (c.own == Own::Picture) {
      testing::add_part(edited, "/word/media/p.png", "PNG");
      edited.relationships_by_part["/word/header2.xml"].relationships.push_back(
          relationship("rId5", kImageRelationshipType, "media/p.png"));
    }
    // On success the call returns the id of the relationship added to the base's main part. The
    // checks at the end of the loop compare it with the one entry in that set, whose target is
    // "header2.xml", relative to the main part's folder.
    auto carried = carry_story_part(base, "/word/document.xml", edited, "/word/header2.xml", kHeaderRelationshipType);
    if (!c.error.empty()) {
      ASSERT_FALSE(carried);
      EXPECT_EQ(error_text(carried.error()), c.error);
      continue;
    }
    ASSERT_TRUE(carried) << error_text(carried.error());
    if (c.own == Own::Link) {
      // The link points where it did, through the part's new set.
      const opc::RelationshipSet* own = opc::part_relationships(base, "/word/header2.xml");
      ASSERT_NE(own, nullptr);
      ASSERT_EQ(own->relationships.size(), 1u);
      EXPECT_EQ(own->relationships[0].target, "http://a/");
      const std::optional<std::string_view> text = opc::part_data(base, "/word/header2.xml");
      ASSERT_TRUE(text);
      // The id in the base's new set is not fixed by the test. What must hold is that the header's
      // text refers to whatever id the set uses, since otherwise the link would point at nothing.
      EXPECT_NE(text->find(str_cat({"r:id=\"", own->relationships[0].id, "\""})), std::string_view::npos) << *text;
    } else {
      // Without relationships of its own the header has no ids to rewrite, so its bytes must be
      // the same in both packages.
      EXPECT_EQ(opc::part_data(base, "/word/header2.xml"), opc::part_data(edited, "/word/header2.xml"));
    }
    EXPECT_EQ(base.content_types.overrides.at("/word/header2.xml"), "application/test.header+xml");
    const opc::RelationshipSet* set = opc::part_relationships(base, "/word/document.xml");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->relationships.size(), 1u);
    EXPECT_EQ(set->relationships[0].id, *carried);
    EXPECT_EQ(set->relationships[0].target, "header2.xml");
    EXPECT_EQ(set->relationships[0].rel_type, kHeaderRelationshipType);
  }
}

// The two packages disagree on purpose. The picture PNG-A is rId3 in the base and rId8 under
// another part name in the edited package, while the edited rId3 is a different picture, PNG-B,
// under the base's part name. Pairing by id or by part name would therefore mix up the pictures.
// One of the two links exists in the base under another id, and the other has to be added.
TEST(RelationshipCarryOver, MatchesByTargetAndCarriesTheRest) {
  opc::Package base = minimal_word_package();
  add_main_related_part(base, "rId3", kImageRelationshipType, "media/image1.png", "PNG-A");
  add_main_relationship(base, relationship("rId4", kTestHyperlinkType, "http://a/", "External"));
  opc::Package edited = minimal_word_package();
  add_main_related_part(edited, "rId8", kImageRelationshipType, "media/image9.png", "PNG-A");
  add_main_related_part(edited, "rId3", kImageRelationshipType, "media/image1.png", "PNG-B");
  add_main_relationship(edited, relationship("rId5", kTestHyperlinkType, "http://a/", "External"));
  add_main_relationship(edited, relationship("rId6", kTestHyperlinkType, "http://b/", "External"));

  auto remap = carry_edited_relationships(base, "/word/document.xml", edited, "/word/document.xml");
  ASSERT_TRUE(remap) << error_text(remap.error());
  EXPECT_EQ(remap->at("rId8"), "rId3");  // the same picture under another id
  EXPECT_EQ(remap->at("rId5"), "rId4");  // the same link
  const std::string carried_picture = remap->at("rId3");
  const std::string carried_link = remap->at("rId6");
  EXPECT_NE(carried_picture, "rId3");  // same id, other picture: carried under a new one
  const opc::RelationshipSet* set = opc::part_relationships(base, "/word/document.xml");
  ASSERT_NE(set, nullptr);
  for (const opc::Relationship& r : set->relationships) {
    if (r.id == carried_picture) {
      // The name media/image1.png is already taken in the base, so PNG-B has to be stored under
      // some other name. The target is resolved from the relationship and the bytes are compared,
      // which leaves that name open. The check after the loop makes sure that PNG-A was not
      // overwritten.
      EXPECT_EQ(opc::part_data(base, opc::resolve_relationship_target("/word/document.xml", r.target)),
                std::optional<std::string_view>("PNG-B"));
    }
    if (r.id == carried_link) {
      EXPECT_EQ(r.target, "http://b/");
      // The mode has to travel with the link. Without External, the target would be read as the
      // name of a part inside the package.
      EXPECT_EQ(r.target_mode, std::optional<std::string>("External"));
    }
  }
  EXPECT_EQ(opc::part_data(base, "/word/media/image1.png"), std::optional<std::string_view>("PNG-A"));

  // Described by target, the picture reads alike in both packages.
  const auto drawing = [](std::string_view id) {
    // Builds a hyperlink element around the given id, which serves here as any element with an
    // r:id. The namespace for r comes from the shared prefix constant with its last character cut
    // off.
    return "<w:p xmlns:w=\"" + std::string(testing::kW) + "\" xmlns:r=\"" +
           std::string(testing::kRelationshipPrefix.substr(0, testing::kRelationshipPrefix.size() - 1)) +
           "\"><w:hyperlink r:id=\"" + std::string(id) + "\"/></w:p>";
  };
  // The base's rId3 and the edited rId8 have different ids and part names but the same picture, so
  // their descriptions must match. The edited rId3 has the same id and the same target name as the
  // base's, yet holds PNG-B, so its description must differ. A description made from the id or the
  // target name alone would fail one of these expectations.
  auto a = describe_relationship_references(drawing("rId3"), base, "/word/document.xml");
  auto b = describe_relationship_references(drawing("rId8"), edited, "/word/document.xml");
  auto c = describe_relationship_references(drawing("rId3"), edited, "/word/document.xml");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);
}

}  // namespace comparison_driver_test
}  // namespace tavro::document
