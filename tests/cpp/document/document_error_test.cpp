/*
 * Checks the kind and the exact text of document errors and story location errors. The tests are
 * tables: a row builds an error from one of its sources, and a loop at the end compares it with
 * the kind and text beside it. Errors of the layers below convert into DocumentError, which picks
 * the kind and puts a prefix such as "OPC package error: " before the inner text. The texts are
 * compared whole, so a change of wording, spacing or quoting fails a row.
 */
#include "document/document_error.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::document {
namespace document_error_test {

// The rows also fix how wrapped errors are sorted. A MergeError that holds an XML error gets the
// kind Oxml and the same prefix as a direct one, while MergeError::other becomes Other and gets no
// prefix. An optional part name prints as None or as Some("...") with inner quotes escaped, so a"b
// shows as Some("a\"b").
TEST(DocumentError, TextForms) {
  // The error types in the rows are filled by position, so zeros only hold the places before the
  // value that the text uses. In RasterError{InvalidJpegQuality, 0, 0, 101} the fourth value is
  // the quality that appears in the message.
  const struct {
    // Rows give the source error itself here, so this works only while DocumentError can be built
    // from those types without an explicit cast.
    DocumentError error;
    DocumentErrorKind kind;
    // Doubles as the failure message of the kind check, which tells the reader which row broke.
    const char* text;
  } cases[] = {
      {opc::OpcError::part_not_found("/x.xml"), DocumentErrorKind::Opc, "OPC package error: part not found: /x.xml"},
      {xml::OxmlError::invalid_value("invalid ST_Jc: q"), DocumentErrorKind::Oxml,
       "OXML parsing error: invalid value: invalid ST_Jc: q"},
      {DocumentError::oxml_in_part(xml::OxmlError::missing_element("w:body"), "/word/document.xml"),
       DocumentErrorKind::Oxml, "OXML parsing error: /word/document.xml: missing required element: w:body"},
      {MergeError(xml::OxmlError::io("x")), DocumentErrorKind::Oxml, "OXML parsing error: I/O error: x"},
      {MergeError::other("invalid logical owner name: q"), DocumentErrorKind::Other, "invalid logical owner name: q"},
      {opc::IoError{opc::IoErrorKind::NulInPath}, DocumentErrorKind::Io, "I/O error: path contains a NUL byte"},
      // The generic layout failure shows the prefix twice.
      {TextLayoutError{TextLayoutErrorKind::Layout, "no room"}, DocumentErrorKind::Layout,
       "layout error: layout error: no room"},
      {TextLayoutError{TextLayoutErrorKind::FontNotFound, "Arial"}, DocumentErrorKind::Layout,
       "layout error: font not found: Arial"},
      {TextLayoutError{TextLayoutErrorKind::FontParse, "bad cmap"}, DocumentErrorKind::Layout,
       "layout error: font parsing error: bad cmap"},
      {TextLayoutError{TextLayoutErrorKind::Shaping, "x"}, DocumentErrorKind::Layout, "layout error: shaping error: x"},
      {PdfError{PdfErrorKind::MissingEmbeddedFont, 7, ""}, DocumentErrorKind::Pdf,
       "PDF conformance error: font 7 cannot be embedded for PDF/A"},
      {PdfError{PdfErrorKind::InvalidStructure}, DocumentErrorKind::Pdf,
       "PDF conformance error: invalid tagged PDF structure"},
      {PdfError{PdfErrorKind::ForbiddenAction, 0, "JavaScript"}, DocumentErrorKind::Pdf,
       "PDF conformance error: action is forbidden in PDF/A output: JavaScript"},
      {PdfError{PdfErrorKind::UnsupportedColor}, DocumentErrorKind::Pdf,
       "PDF conformance error: unsupported PDF/A color state"},
      {PdfError{PdfErrorKind::UnsupportedPaint, 0, "shading"}, DocumentErrorKind::Pdf,
       "PDF conformance error: unsupported PDF/A paint: shading"},
      {RasterError{RasterErrorKind::InvalidDpi}, DocumentErrorKind::Raster,
       "raster export error: raster DPI must be finite and positive"},
      {RasterError{RasterErrorKind::EmptyPageSelection}, DocumentErrorKind::Raster,
       "raster export error: at least one raster page is required"},
      {RasterError::page_out_of_range(4, 2), DocumentErrorKind::Raster,
       "raster export error: raster page index 4 is out of range for 2 pages"},
      {RasterError{RasterErrorKind::DuplicatePage, 3}, DocumentErrorKind::Raster,
       "raster export error: raster page index 3 was selected more than once"},
      {RasterError{RasterErrorKind::InvalidJpegQuality, 0, 0, 101}, DocumentErrorKind::Raster,
       "raster export error: JPEG quality 101 is outside 1 through 100"},
      {RasterError{RasterErrorKind::InvalidDimensions}, DocumentErrorKind::Raster,
       "raster export error: raster dimensions are invalid for the requested format"},
      {RasterError{RasterErrorKind::EncodeFailed, 0, 0, 0, "PNG"}, DocumentErrorKind::Raster,
       "raster export error: PNG raster encoding failed"},
      {DocumentError::no_document_part(), DocumentErrorKind::NoDocumentPart, "document has no main document part"},
      {DocumentError::UnavailableImageDimensions{"a.emf"}, DocumentErrorKind::UnavailableImageDimensions,
       "image dimensions are unavailable for a.emf"},
      {DocumentError::Rtf{12, "bad group"}, DocumentErrorKind::Rtf, "RTF parse error at byte 12: bad group"},
      {DocumentError::HtmlBodyMain{"body", "m"}, DocumentErrorKind::HtmlBodyMain, "HTML import error at body: m"},
      {DocumentError::Mhtml{std::nullopt, 3, "m"}, DocumentErrorKind::Mhtml, "MHTML error in None at byte 3: m"},
      {DocumentError::Mhtml{std::string("a\"b"), 3, "m"}, DocumentErrorKind::Mhtml,
       "MHTML error in Some(\"a\\\"b\") at byte 3: m"},
      {DocumentError::Odt{std::string("content.xml"), 9, "m"}, DocumentErrorKind::Odt,
       "ODT import error in Some(\"content.xml\") at byte 9: m"},
      {DocumentError::invalid_embedded_mutation(EmbeddedOperation::kInspectPackageSignature,
                                                "signature XML nesting is too deep"),
       DocumentErrorKind::InvalidEmbeddedMutation,
       "inspect package signature failed: signature XML nesting is too deep"},
      {StoryLocationError::out_of_bounds(5, 3), DocumentErrorKind::Story,
       "story location error: story item index 5 is out of bounds for 3 items"},
      {DocumentError::other("relationship id range is exhausted"), DocumentErrorKind::Other,
       "relationship id range is exhausted"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.text;
    EXPECT_EQ(error_text(c.error), c.text);
    // The sink starts with a character of its own, so the last check shows that the formatter
    // appends and does not overwrite what the string already held.
    std::string sink = ">";
    // False is the result when the text was written in full, so the check reads the other way
    // round from a usual success flag.
    EXPECT_FALSE(fmt_document_error(c.error, sink));
    EXPECT_EQ(sink, std::string(">") + c.text);
  }
}

// Four values spread over the enum are enough to notice a shift: a kind inserted between Opc and
// NoDocumentPart would move the latter from 6 to 7. Code that relies on the numbers would then
// read old values as other kinds.
TEST(DocumentError, VariantIndexIsFixed) {
  EXPECT_EQ(static_cast<int>(DocumentErrorKind::Opc), 0);
  EXPECT_EQ(static_cast<int>(DocumentErrorKind::NoDocumentPart), 6);
  EXPECT_EQ(static_cast<int>(DocumentErrorKind::InvalidEmbeddedMutation), 12);
  EXPECT_EQ(static_cast<int>(DocumentErrorKind::Other), 14);
}

// The wrong_owner and kind_mismatch factories take the expected kind first and the found kind
// second, but the text names the found one first: wrong_owner(Footnote, TextBox) reads "is
// TextBox, expected Footnote". Swapping the arguments still compiles, so only these rows catch it.
// An empty path prints as [] and is not left out.
TEST(StoryLocationError, TextForms) {
  // The index 2 is there to be seen in the text, where it follows the part name as
  // /word/header1.xml[2].
  const StoryId header{StoryKind::Header, "/word/header1.xml", 2};
  const struct {
    StoryLocationError error;
    const char* text;
  } cases[] = {
      {StoryLocationError::owner_not_found(header), "story owner Header at /word/header1.xml[2] was not found"},
      // actual first, expected second
      {StoryLocationError::wrong_owner(StoryKind::Footnote, StoryKind::TextBox),
       "story owner kind is TextBox, expected Footnote"},
      {StoryLocationError::stale(StoryId{StoryKind::TableCell, "/word/document.xml", 0}),
       "story location for TableCell at /word/document.xml[0] is stale"},
      {StoryLocationError::invalid_path({1, 0, 4}), "invalid story item path [1, 0, 4]"},
      {StoryLocationError::invalid_path({}), "invalid story item path []"},
      {StoryLocationError::kind_mismatch(StoryItemKind::Paragraph, StoryItemKind::PreservedNode),
       "story item kind is PreservedNode, expected Paragraph"},
      {StoryLocationError::not_text_bearing(StoryItemKind::ContentControl),
       "story item kind ContentControl has no editable text"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.error), c.text);
  // The names are also checked by themselves, with kinds that the rows above do not use.
  EXPECT_EQ(story_kind_name(StoryKind::Endnote), "Endnote");
  EXPECT_EQ(story_kind_name(StoryKind::Comment), "Comment");
  EXPECT_EQ(story_item_kind_name(StoryItemKind::Field), "Field");
  EXPECT_EQ(story_item_kind_name(StoryItemKind::Drawing), "Drawing");
}

}  // namespace document_error_test
}  // namespace tavro::document
