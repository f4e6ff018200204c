// Reads bytes as a recipe for a small document of floating objects and lays it out:
// paragraphs of Latin and Arabic text and equations, with anchored pictures, text
// boxes (nested to any depth the recipe asks) and charts, each with a position
// relative to anything, an offset or alignment, a size (zero, negative and huge
// included), a wrap kind, wrap distances and a behind-text flag, on a page of any
// size. Layout either fails with an error that has a text or gives pages whose items
// are all finite; it never crashes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/document_error.h"
#include "document/open/load_document.h"
#include "layout/entry/layout_document.h"
#include "opc/zip_writer.h"

namespace float_layout_fuzzer {

// The recipe's bytes, read one at a time; zero past the end.
class FloatRecipe {
 public:
  // Keeps a bare pointer to the caller's bytes and copies nothing, so the bytes must outlive the
  // recipe. A size of zero works, because byte() compares at_ with size_ before it touches the
  // pointer.
  FloatRecipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Past the end this gives 0 and leaves at_ where it is, so any recipe, even an empty one, yields
  // a complete document: each choice not covered by the input falls to its zero case.
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool done() const { return at_ >= size_; }
  int next_drawing_id() { return ++drawing_id_; }  // every drawing of a document has its own
  // The byte is centred on 128: 0 gives -128,000,000, 128 gives zero and 254 gives 126,000,000. An
  // exhausted recipe therefore gives the largest negative value, not zero.
  long long signed_emu() {  // about ±2,600 points in 80-point steps, or something huge
    const std::uint8_t b = byte();
    // This is beyond 32 bits, which is why the function returns long long.
    if (b == 255) return 9'000'000'000'000LL;
    return (static_cast<long long>(b) - 128) * 1'000'000;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  int drawing_id_ = 0;
};

constexpr std::size_t kFloatFuzzMaxParagraphs = 12;
// Counts paragraph depth, starting at 0 for the body. A text box in a paragraph at depth 20 is
// still written, but with no paragraphs inside, which ends the recursion.
constexpr int kFloatFuzzMaxNesting = 20;  // past the layout's own bound of text boxes

// Indexed by how % 8 in float_fuzz_position, as is the vertical table, so both need eight entries;
// a change in length must change the modulus too.
const char* const kFloatFuzzH[] = {"page", "margin", "column", "character", "leftMargin", "rightMargin",
                                   "insideMargin", "outsideMargin"};
const char* const kFloatFuzzV[] = {"page", "margin", "paragraph", "line", "topMargin", "bottomMargin",
                                   "insideMargin", "outsideMargin"};
const char* const kFloatFuzzAlignH[] = {"left", "center", "right", "inside", "outside"};
const char* const kFloatFuzzAlignV[] = {"top", "center", "bottom", "inside", "outside"};
// Indexed by (flags >> 1) % 5 in float_fuzz_anchor, so the length and that modulus go together.
const char* const kFloatFuzzWrap[] = {"<wp:wrapNone/>", "<wp:wrapSquare wrapText=\"bothSides\"/>",
                                      "<wp:wrapTopAndBottom/>", "<wp:wrapTight wrapText=\"bothSides\"/>",
                                      "<wp:wrapThrough wrapText=\"bothSides\"/>"};
const char* const kFloatFuzzPresets[] = {"rect", "line", "straightConnector1", "ellipse"};

// Declared ahead because the builders are mutually recursive: a paragraph holds anchors, an anchor
// holds a graphic, and a text box graphic holds paragraphs again.
std::string float_fuzz_paragraph(FloatRecipe& r, int depth);

// One byte carries the whole choice: the low three bits pick the reference, bit 3 picks alignment
// over offset, and the high four bits pick the alignment. For example 43 (32 + 8 + 3) gives
// "character" and, from 43 >> 4 = 2, "right" when horizontal. Only the offset form reads a second
// byte.
std::string float_fuzz_position(FloatRecipe& r, bool horizontal) {
  const std::uint8_t how = r.byte();
  std::string out = horizontal ? "<wp:positionH relativeFrom=\"" : "<wp:positionV relativeFrom=\"";
  out += horizontal ? kFloatFuzzH[how % 8] : kFloatFuzzV[how % 8];
  out += "\">";
  if (how & 8) {
    out += "<wp:align>";
    out += horizontal ? kFloatFuzzAlignH[(how >> 4) % 5] : kFloatFuzzAlignV[(how >> 4) % 5];
    out += "</wp:align>";
  } else {
    out += "<wp:posOffset>" + std::to_string(r.signed_emu()) + "</wp:posOffset>";
  }
  out += horizontal ? "</wp:positionH>" : "</wp:positionV>";
  return out;
}

// Picture and chart graphics are fixed text and read nothing after the kind byte; a text box goes
// on to read its preset, its paragraph count and the paragraphs themselves.
std::string float_fuzz_graphic(FloatRecipe& r, int depth) {
  const std::uint8_t kind = r.byte() % 3;
  if (kind == 0) {
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>";
  }
  if (kind == 1) {
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart r:id=\"rIdChart\"/></a:graphicData></a:graphic>";
  }
  std::string out =
      "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
      "<wps:wsp><wps:spPr><a:prstGeom prst=\"";
  out += kFloatFuzzPresets[r.byte() % 4];
  out += "\"/><a:solidFill><a:srgbClr val=\"3366CC\"/></a:solidFill></wps:spPr><wps:txbx><w:txbxContent>";
  const int paragraphs = 1 + r.byte() % 2;
  // The depth test sits in the loop condition, so at the bound the count byte has been read but
  // the box stays empty and its closing tags are still written.
  for (int i = 0; i < paragraphs && depth < kFloatFuzzMaxNesting; ++i) out += float_fuzz_paragraph(r, depth + 1);
  out += "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>";
  return out;
}

// Bit 0 of flags sets behindDoc, bit 4 adds the description, and all bits above bit 0 choose the
// wrap, so the choices overlap: 17 gives a behind-text object with a description and, from 8 % 5 =
// 3, a tight wrap.
std::string float_fuzz_anchor(FloatRecipe& r, int depth) {
  const std::uint8_t flags = r.byte();
  // 12,700 EMU make one point, so each distance read from the recipe is 0 to 255 points.
  std::string out =
      "<w:r><w:drawing><wp:anchor distT=\"" + std::to_string(r.byte() * 12700) + "\" distB=\"" +
      std::to_string(r.byte() * 12700) + "\" distL=\"" + std::to_string(r.byte() * 12700) + "\" distR=\"0\" behindDoc=\"" +
      ((flags & 1) ? "1" : "0") + "\" relativeHeight=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>";
  out += float_fuzz_position(r, true);
  out += float_fuzz_position(r, false);
  out += "<wp:extent cx=\"" + std::to_string(r.signed_emu()) + "\" cy=\"" + std::to_string(r.signed_emu()) + "\"/>";
  out += kFloatFuzzWrap[(flags >> 1) % 5];
  // The id is taken before the graphic is built, so an outer drawing has a lower number than the
  // drawings nested in its text box.
  out += "<wp:docPr id=\"" + std::to_string(r.next_drawing_id()) + "\" name=\"F\"";
  if (flags & 16) out += " descr=\"figure\"";
  out += "/>";
  out += float_fuzz_graphic(r, depth);
  out += "</wp:anchor></w:drawing></w:r>";
  return out;
}

// With the recipe used up, flags and the piece count are both 0 and the result is an empty
// paragraph. Nested content thus costs input bytes, which keeps the document's size in proportion
// to the recipe.
std::string float_fuzz_paragraph(FloatRecipe& r, int depth) {
  const std::uint8_t flags = r.byte();
  std::string out = "<w:p><w:pPr>";
  if (flags & 1) out += "<w:pageBreakBefore/>";
  if (flags & 2) out += "<w:bidi/>";
  if (flags & 4) out += "<w:jc w:val=\"right\"/>";
  if (flags & 8) out += "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>";
  out += "</w:pPr>";
  const int pieces = r.byte() % 6;
  // The done() test stops a count read near the end of the input from being filled up with
  // zero-case text runs.
  for (int i = 0; i < pieces && !r.done(); ++i) {
    switch (r.byte() % 5) {
      case 0:
        // The run of 0 to 39 letters makes one word of varying length, with no space to break at,
        // to set against the gaps beside floats.
        out += "<w:r><w:t xml:space=\"preserve\">float wrap text " + std::string(r.byte() % 40, 'w') +
               " words and more words</w:t></w:r>";
        break;
      case 1:
        // Right-to-left letters with European digits put mixed direction in one run. The space
        // after the last escape matters: digits directly behind it would be read as part of the
        // hex escape.
        out += "<w:r><w:rPr><w:rtl/></w:rPr><w:t>\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 123</w:t></w:r>";
        break;
      case 2:
        // The equation stands directly in the paragraph, not inside a w:r.
        out += "<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f>"
               "<m:sSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath>";
        break;
      case 3:
        out += "<w:r><w:br/></w:r>";
        break;
      default:
        out += float_fuzz_anchor(r, depth);
        break;
    }
  }
  out += "</w:p>";
  return out;
}

// The page is read after the paragraphs, so a recipe that runs out in the text gets a page of one
// inch a side with no margins.
std::string float_fuzz_body(FloatRecipe& r) {
  std::string body;
  const std::size_t paragraphs = 1 + r.byte() % kFloatFuzzMaxParagraphs;
  for (std::size_t i = 0; i < paragraphs; ++i) body += float_fuzz_paragraph(r, 0);
  // A page from 1 to 16 inches a side, margins from 0 to 3 inches.
  const int width = 1440 * (1 + r.byte() % 16);
  const int height = 1440 * (1 + r.byte() % 16);
  // Margins are chosen without regard to the page size, so they can exceed it: 4320 twips on each
  // side of a 1440-twip page leaves no room for text.
  const int margin = 144 * (r.byte() % 31);
  const std::string m = std::to_string(margin);
  body += "<w:sectPr><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"" + std::to_string(height) +
          "\"/><w:pgMar w:top=\"" + m + "\" w:right=\"" + m + "\" w:bottom=\"" + m + "\" w:left=\"" + m +
          "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
  return body;
}

std::string float_fuzz_package(const std::string& body) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  const std::string document =
      decl +
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
      "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>" +
      body + "</w:body></w:document>";
  const std::string types =
      decl +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
  const std::string rels =
      decl +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
  std::string out;
  tavro::opc::StringZipSink sink(out);
  tavro::opc::ZipWriter zip(sink, 1);
  // Only these three entries are written. The document has no relationships entry of its own, so
  // the ids rIdPic and rIdChart have no target in the package.
  const std::pair<const char*, const std::string*> entries[] = {
      {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &document}};
  for (const auto& [name, data] : entries) {
    // A write failure here aborts because it does not depend on the recipe being a valid document;
    // it would be a finding, not a rejected input.
    if (!zip.start_entry(name) || !zip.write_entry_data(*data)) std::abort();
  }
  if (!zip.finish()) std::abort();
  return out;
}

// Rejects NaN and infinities only; negative, zero and very large values pass.
bool float_fuzz_finite(const tavro::text::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Every image and filled rectangle of the pages lies at finite coordinates.
void check_float_fuzz_pages(const tavro::layout::LayoutResult& result) {
  // An explicit stack takes the place of recursion, so deeply nested groups do not use up the call
  // stack. The pointers refer into result, which stays unchanged during the walk.
  std::vector<const std::vector<tavro::text::PageItem>*> stack;
  for (const auto& page : result.pages) stack.push_back(&page->items);
  while (!stack.empty()) {
    const std::vector<tavro::text::PageItem>* items = stack.back();
    stack.pop_back();
    for (const tavro::text::PageItem& item : *items) {
      // Children are checked with the coordinates they store; a TransformedGroup's transform is
      // not applied to them.
      if (const auto* g = std::get_if<tavro::text::Group>(&item)) stack.push_back(&g->children);
      if (const auto* g = std::get_if<tavro::text::TransformedGroup>(&item)) stack.push_back(&g->children);
      if (const auto* i = std::get_if<tavro::text::Image>(&item); i != nullptr && !float_fuzz_finite(i->rect)) {
        std::abort();
      }
      if (const auto* f = std::get_if<tavro::text::FilledRect>(&item); f != nullptr && !float_fuzz_finite(f->rect)) {
        std::abort();
      }
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  // Bounds the generated document, since a few recipe bytes expand to hundreds of bytes of XML.
  if (size > 4096) return 0;
  FloatRecipe recipe(data, size);
  const std::string bytes = float_fuzz_package(float_fuzz_body(recipe));
  auto document = document::open_document_from_bytes(bytes);
  if (!document) {
    // A refusal to open is an accepted outcome, provided the error has a message.
    if (document::error_text(document.error()).empty()) std::abort();
    return 0;
  }
  auto result = layout::layout_document_cached(*document, layout::LayoutCacheMode::Layout);
  if (!result) {
    if (document::error_text(result.error()).empty()) std::abort();
    return 0;
  }
  // A successful layout must have at least one page, even for a body of one empty paragraph;
  // without this test an empty result would pass the page walk unnoticed.
  if ((*result)->pages.empty()) std::abort();
  check_float_fuzz_pages(**result);
  return 0;
}

}  // namespace float_layout_fuzzer
