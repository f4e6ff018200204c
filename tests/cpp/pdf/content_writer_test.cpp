#include "pdf/detail/content_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/document_writer.h"
#include "pdf_test_support.h"

namespace content_writer_test {

using namespace tavro;
using namespace pdf_test_support;

constexpr const char* kOpen = "q\n1 0 0 -1 0 792 cm\n";

// The content stream of a one-page document holding `items` (object 6).
std::string page_stream(const std::vector<text::PageItem>& items, std::optional<pdf::StructureTree> tree = {}) {
  pdf::PdfInput input;
  input.pages.push_back({items, 612, 792});
  input.fonts = font_context().collect_loaded_font_handles();
  input.structure = std::move(tree);
  return stream_data(object_text(pdf::write_document_pdf(input), 6));
}

text::Shape path_shape(std::optional<text::Paint> fill, std::optional<text::Stroke> stroke) {
  text::Shape s;
  s.element.path.commands = {text::MoveTo{{0, 0}}, text::LineTo{{10, 0}}, text::CurveTo{{10, 5}, {5, 10}, {0, 10}},
                             text::Close{}};
  s.element.fill = std::move(fill);
  s.element.stroke = std::move(stroke);
  return s;
}

TEST(ContentWriter, OperatorSequences) {
  const double nan = std::nan("");
  const struct {
    const char* what;
    std::vector<text::PageItem> items;
    const char* body;  // between the flip and the final Q
  } cases[] = {
      {"rectangle with alpha", {text::FilledRect{{10, 20, 30, 40}, {1, 0, 0, 0.5}}},
       "q\n1 0 0 rg\n/GS0 gs\n10 20 30 40 re\nf\nQ\n"},
      {"dashed line", {text::Line{std::pair(3.0, 1.5), {0, 1}, {612.0, -0.0}, 0.25, {0, 0, 1, 1}}},
       "q\n0 0 1 RG\n0.25 w\n[3 1.5] 0 d\n0 1 m\n612 0 l\nS\nQ\n"},
      {"fill and stroke of one alpha", {path_shape(text::SolidPaint{{0, 1, 0, 0.5}}, text::Stroke{text::SolidPaint{{0, 0, 0, 0.5}}, 2})},
       "q\n0 1 0 rg\n/GS0 gs\n2 w\n0 J\n0 j\n10 M\n0 0 0 RG\n0 0 m\n10 0 l\n10 5 5 10 0 10 c\nh\nB\nQ\n"},
      {"fill and stroke of two alphas", {path_shape(text::SolidPaint{{0, 1, 0, 0.5}}, text::Stroke{text::SolidPaint{{0, 0, 0, 0.25}}, 2})},
       "q\nq\n0 1 0 rg\n/GS1 gs\n0 0 m\n10 0 l\n10 5 5 10 0 10 c\nh\nf\nQ\nq\n2 w\n0 J\n0 j\n10 M\n0 0 0 RG\n/GS0 gs\n"
       "0 0 m\n10 0 l\n10 5 5 10 0 10 c\nh\nS\nQ\nQ\n"},
      {"tile fill draws nothing", {path_shape(text::TilePaint{}, std::nullopt)}, ""},
      {"even-odd clip", {[] {
         text::TransformedGroup g;
         g.transform = {2, 0, 0, 2, 5, 5};
         g.clip = text::Path{{text::MoveTo{{0, 0}}, text::LineTo{{1, 0}}, text::LineTo{{0, 1}}, text::Close{}},
                             text::FillRule::EvenOdd};
         return text::PageItem(g);
       }()},
       "q\n2 0 0 2 5 5 cm\n0 0 m\n1 0 l\n0 1 l\nh\nW*\nn\nQ\n"},
      {"artifact", {text::Group{{text::FilledRect{{0, 0, 1, 1}, {0, 0, 0, 1}}}, 0}},
       "/Artifact BMC\nq\n0 0 0 rg\n0 0 1 1 re\nf\nQ\nEMC\n"},
      {"a group of links only is no artifact", {text::Group{{text::Link{"x", {0, 0, 1, 1}}}, 0}}, ""},
      // Former faults: undefined operands.
      {"non-finite rectangle", {text::FilledRect{{nan, 0, 1, 1}, {0, 0, 0, 1}}}, ""},
      {"zero-size text", {plain_text(font("Liberation Sans"), "A", 0, 0, 0)}, ""},
      {"non-finite path", {path_shape(text::SolidPaint{}, std::nullopt), [] {
         text::Shape s = path_shape(text::SolidPaint{}, std::nullopt);
         s.element.path.commands.push_back(text::LineTo{{std::numeric_limits<double>::infinity(), 0}});
         return text::PageItem(s);
       }()},
       "q\n0 0 0 rg\n0 0 m\n10 0 l\n10 5 5 10 0 10 c\nh\nf\nQ\n"},
      {"all-zero dash is solid", {text::Line{std::pair(0.0, 0.0), {0, 0}, {1, 1}, -1, {0, 0, 0, 1}}},
       "q\n0 0 0 RG\n0 w\n0 0 m\n1 1 l\nS\nQ\n"},
      {"non-finite matrix clips all", {[nan] {
         text::TransformedGroup g;
         g.transform = {nan, 0, 0, 1, 0, 0};
         g.children.push_back(text::FilledRect{{0, 0, 1, 1}, {0, 0, 0, 1}});
         return text::PageItem(g);
       }()},
       "q\n0 0 m\nW\nn\nq\n0 0 0 rg\n0 0 1 1 re\nf\nQ\nQ\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_stream(c.items), std::string(kOpen) + c.body + "Q") << c.what;
  }
}

// A stroke's dash list is written whole, as many lengths as it has; one that a reader
// would reject (a negative or non-finite length, nothing but zeros once written as
// 32-bit floats, no length at all) strokes solid.
TEST(ContentWriter, StrokeDashLists) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::optional<std::vector<double>> dash;
    const char* written;  // the dash operation, or "" for none
  } cases[] = {
      {"no dash", std::nullopt, ""},
      {"one pair", std::vector<double>{3, 1.5}, "[3 1.5] 0 d\n"},
      {"dash dot", std::vector<double>{4, 1, 1, 1}, "[4 1 1 1] 0 d\n"},
      {"long dash dot dot", std::vector<double>{8, 3, 1, 3, 1, 3}, "[8 3 1 3 1 3] 0 d\n"},
      {"an odd count repeats as the reader reads it", std::vector<double>{2, 1, 1}, "[2 1 1] 0 d\n"},
      {"zero on, positive off", std::vector<double>{0, 2}, "[0 2] 0 d\n"},
      {"empty list", std::vector<double>{}, ""},
      {"all zero", std::vector<double>{0, 0, 0, 0}, ""},
      {"negative length", std::vector<double>{3, -1}, ""},
      {"infinite length", std::vector<double>{3, inf}, ""},
      {"beyond a float", std::vector<double>{1e300, 1}, ""},
      {"zero once a float", std::vector<double>{1e-60, 1e-60}, ""},
  };
  for (const auto& c : cases) {
    text::Stroke stroke{text::SolidPaint{}, 1};
    stroke.dash = c.dash;
    const std::string stream = page_stream({path_shape(std::nullopt, stroke)});
    const std::string style = std::string("1 w\n0 J\n0 j\n10 M\n") + c.written + "0 0 0 RG\n";
    EXPECT_NE(stream.find(style), std::string::npos) << c.what << "\n" << stream;
  }
}

TEST(ContentWriter, PlainTextWritesEveryAdjustment) {
  const text::FontId sans = font("Liberation Sans");
  text::PlainText t = plain_text(sans, "AAA", 72, 100, 10);
  const std::string stream = page_stream({t});
  // CIDs 1, 1, 1 with zero adjustments between them.
  EXPECT_NE(stream.find("BT\n/F" + std::to_string(sans) + " 10 Tf\n1 0 0 -1 72 100 Tm\n[(\\000\\001) 0 (\\000\\001) 0 (\\000\\001)] TJ\nET"),
            std::string::npos)
      << stream;
}

// The operands of a text line formed together are the bytes that writing them one
// at a time gives: separators after the bracket and between runs of items, every kind
// of code and real, items without operands, and a line long enough to outgrow the room.
TEST(ContentWriter, ArrayEntriesMatchOperandsWrittenOneByOne) {
  const double reals[] = {0, -0.0, 12, -250.5, 0.0000001, 1e20, std::nan(""), 3.4e39};
  const uint16_t codes[] = {1, 0x20, '(', 'A', ')', '\\', 0x7E, 0x7F, 0x0A, 0x2829, 0x80, 0xFFFF, 0x1234};
  const auto operands = [&](size_t k, auto& out) {
    if (k % 7 == 3) return;  // an item that writes nothing
    if (k % 3 != 0) out.real(reals[k % std::size(reals)]);
    out.code(codes[k % std::size(codes)]);
  };
  for (const size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{300}, size_t{20000}}) {
    pdf::detail::ContentStream one, batched;
    for (pdf::detail::ContentStream* s : {&one, &batched}) {
      s->op("BT");
      s->integer(1);
      s->begin_array();
    }
    for (size_t k = 0; k < count; ++k) operands(k, one);
    batched.array_entries(count, 2, [&](size_t k, pdf::detail::ArrayOperands& out) { operands(k, out); });
    for (pdf::detail::ContentStream* s : {&one, &batched}) {
      s->code(9);
      s->end_array();
      s->op("TJ");
    }
    EXPECT_EQ(batched.bytes(), one.bytes()) << count << " items";
  }
}

TEST(ContentWriter, RichTextSpansAndMoves) {
  const text::FontId sans = font("Liberation Sans");
  text::RichText run = rich_text(sans, "Hi", 10, 20);
  run.x_offsets[0] = 1.2;  // the first glyph offset: a number precedes its code
  const std::string flat = page_stream({run});
  EXPECT_NE(flat.find("q\n1 0 0 -1 0 792 cm\n/Span <<\n  /ActualText (Hi)\n>> BDC\n1 0 0 -1 0 792 cm\n"),
            std::string::npos)
      << flat;
  EXPECT_NE(flat.find("[-100 (\\000\\001)"), std::string::npos) << flat;
  EXPECT_NE(flat.find("ET\nEMC\nQ"), std::string::npos) << flat;

  text::RichText raised = rich_text(sans, "Hi", 10, 20);
  raised.y_offsets[1] = 3;
  const std::string moved = page_stream({raised});
  EXPECT_NE(moved.find("[(\\000\\001)] TJ\n"), std::string::npos) << moved;
  EXPECT_NE(moved.find(" 3 Td\n[(\\000\\002)] TJ"), std::string::npos) << moved;
}

TEST(ContentWriter, SplitWordGetsOneReplacementText) {
  const text::FontId sans = font("Liberation Sans");
  text::RichText first = rich_text(sans, "Hel", 10, 20);
  text::RichText second = rich_text(sans, "lo", 40, 20);
  first.source = second.source = 7;
  first.source_start = 0;
  first.source_end = second.source_start = 3;
  second.source_end = 5;
  first.source_offset = 0;
  second.source_offset = 3;
  // Drawn right to left in visual order: the logical order still joins them "Hello".
  const std::string stream =
      page_stream({second, text::Line{{}, {0, 21}, {60, 21}, 1, {0, 0, 0, 1}}, first});
  EXPECT_NE(stream.find("/ActualText (Hello)"), std::string::npos) << stream;
  EXPECT_NE(stream.find("/ActualText ()"), std::string::npos) << stream;
}

TEST(ContentWriter, StructureSequences) {
  const text::FontId sans = font("Liberation Sans");
  pdf::StructureTree tree;
  tree.nodes = {{1, 0, 0, {2, 3}, {}}, {2, 2, 7, {}, {}}, {3, 1, 0, {}, {}}};
  const std::vector<text::PageItem> items = {text::Group{{plain_text(sans, "Title", 0, 10)}, 2},
                                             text::Group{{plain_text(sans, "Body", 0, 30)}, 3}};
  const std::string tagged = page_stream(items, tree);
  EXPECT_NE(tagged.find("/H6 <<\n  /MCID 0\n>> BDC\n"), std::string::npos) << tagged;
  EXPECT_NE(tagged.find("/P <<\n  /MCID 1\n>> BDC\n"), std::string::npos) << tagged;
  // A tree with a gap in its ids leaves the file untagged: no structure sequences.
  tree.nodes[2].id = 4;
  const std::string untagged = page_stream(items, tree);
  EXPECT_EQ(untagged.find("BDC"), std::string::npos) << untagged;
}

}  // namespace content_writer_test

namespace content_writer_test {

// Former fault: plain text shaped with a ligature paired its glyphs with the wrong
// characters, and the first pairing of a glyph held for the whole file ("written"
// read "writen", and every later "e" of the face could read "t").
TEST(ContentWriter, PlainTextWithALigatureGetsItsTextFromASpan) {
  const text::FontId sans = font("Liberation Sans");
  text::PlainText ligature = plain_text(sans, "ex", 10, 20);  // glyphs of "e" and "x"
  ligature.text = "tex";                                     // three characters, two glyphs
  text::PlainText plain = plain_text(sans, "e", 10, 40);
  const std::vector<text::PageItem> items = {ligature, plain};
  pdf::PdfInput input;
  input.pages.push_back({items, 612, 792});
  input.fonts = font_context().collect_loaded_font_handles();
  const std::string file = pdf::write_document_pdf(input);
  const std::string stream = stream_data(object_text(file, 6));
  EXPECT_NE(stream.find("/Span <<\n  /ActualText (tex)\n>> BDC"), std::string::npos) << stream;
  EXPECT_EQ(stream.find("/ActualText (e)"), std::string::npos) << stream;
  // The "e" glyph maps to "e", learnt from the aligned text.
  const std::string cmap = stream_data(object_text(file, 11));
  EXPECT_NE(cmap.find("<0001> <0065>"), std::string::npos) << cmap;
  if (have_tool("pdftotext")) {
    const std::string text = run("pdftotext " + write_temp(file, "ligature.pdf") + " -");
    EXPECT_NE(text.find("tex\ne"), std::string::npos) << text;
  }
}

}  // namespace content_writer_test
