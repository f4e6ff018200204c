// The styles part read in pieces (read_styles_part_in_pieces): the model and the errors
// are those of the read in one piece, for the corpus and for parts made to cut pieces
// where no child begins, on any thread count and piece size.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "oxml/styles/styles.h"
#include "styles_test_util.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::oxml {
namespace styles_pieces_test {

// The read in pieces against the read in one piece: equal models, or equal errors.
void expect_as_whole(std::string_view bytes, unsigned threads, size_t piece_bytes) {
  const auto whole = read_styles_part_in_pieces(bytes, 1, 0);
  const auto pieces = read_styles_part_in_pieces(bytes, threads, piece_bytes);
  ASSERT_EQ(pieces.ok(), whole.ok()) << (whole.ok() ? pieces.error().to_string() : whole.error().to_string());
  if (!whole.ok()) {
    EXPECT_EQ(pieces.error().to_string(), whole.error().to_string());
    return;
  }
  EXPECT_TRUE(*pieces == *whole);
  // The counts and the positions of kept root children once more, one by one, so that a
  // difference says where it is.
  ASSERT_EQ(pieces->styles.size(), whole->styles.size());
  ASSERT_EQ(pieces->root_children.size(), whole->root_children.size());
  for (size_t i = 0; i < whole->root_children.size(); ++i)
    EXPECT_EQ(pieces->root_children[i].position, whole->root_children[i].position) << i;
}

std::string style(int i) {
  return "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"s " +
         std::to_string(i) + "\"/><w:rPr><w:b/><w:sz w:val=\"" + std::to_string(20 + i % 5) + "\"/></w:rPr></w:style>";
}

std::string many_styles(int from, int to) {
  std::string out;
  for (int i = from; i < to; ++i) out += style(i) + "\n";
  return out;
}

TEST(StylesInPieces, CorpusPartsReadAsWhole) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t parts = 0;
  for (const tavro::testing::CorpusPart& part : tavro::testing::corpus_xml_parts()) {
    if (!part.where.ends_with("!word/styles.xml")) continue;
    ++parts;
    SCOPED_TRACE(part.where);
    for (const auto& [threads, piece] : {std::pair<unsigned, size_t>{0, kStylePieceBytes}, {3, 1024}, {1, 300}})
      expect_as_whole(part.bytes, threads, piece);
  }
  EXPECT_GT(parts, 0u);
}

// Parts whose guessed piece starts fall in a comment, inside a style, after the root,
// or before a w:docDefaults; parts that fail in a piece, or end inside one.
TEST(StylesInPieces, MadePartsReadAsWhole) {
  const std::string lots = many_styles(0, 60);
  const std::string cases[] = {
      styles_part(lots),
      styles_part("<w:docDefaults><w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault></w:docDefaults>" + lots +
                  "<w:latentStyles><w:lsdException w:name=\"a\"/></w:latentStyles>" + many_styles(60, 90)),
      styles_part(many_styles(0, 20) + "<!-- <w:style w:styleId=\"C\"/> " + std::string(3000, ' ') + " -->" +
                  many_styles(20, 40)),
      styles_part(many_styles(0, 20) + "<w:latentStyles>" + many_styles(100, 120) + "</w:latentStyles>" +
                  many_styles(20, 40)),
      styles_part(many_styles(0, 30) + "<w:docDefaults><w:pPrDefault><w:pPr><w:jc w:val=\"left\"/></w:pPr>"
                                       "</w:pPrDefault></w:docDefaults>" + many_styles(30, 60)),
      styles_part(many_styles(0, 30) + "<w:style w:styleId=\"bad\" w:styleId=\"twice\"/>" + many_styles(30, 60)),
      styles_part(many_styles(0, 30) + "<w:style><w:name w:val=\"&bogus;\"/></w:style>" + many_styles(30, 60)),
      styles_part(many_styles(0, 30) + "</w:style>" + many_styles(30, 60)),
      std::string(kStylesRootOpen) + many_styles(0, 60) + "<w:style w:styleId=\"cut\"><w:name w:val=\"x\"/>",
      std::string(kStylesRootOpen) + many_styles(0, 30) + "</w:styles>" + many_styles(30, 60),
      std::string(kStylesRootOpen) + many_styles(0, 30) + "</w:styles><!-- " + many_styles(30, 60) + " -->",
      styles_part(many_styles(0, 30) + "<w:style xmlns:x=\"urn:x\" w:styleId=\"X\"><x:a/></w:style>" +
                  many_styles(30, 60)),
      styles_part(many_styles(0, 30) + "<w:style xmlns:r=\"urn:other\"/>" + many_styles(30, 60)),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 200));
    for (const auto& [threads, piece] :
         {std::pair<unsigned, size_t>{0, 700}, {2, 1500}, {4, 256}, {1, 64}, {8, 4000}, {3, 1}})
      expect_as_whole(bytes, threads, piece);
  }
}

}  // namespace styles_pieces_test
}  // namespace tavro::oxml
