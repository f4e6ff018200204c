// Tests of src/drawing/theme.cpp.
#include "drawing/theme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/theme_test_util.h"

namespace tavro::drawing {
namespace theme_test {

using testing::kMinimalTheme;
using testing::replaced;
using testing::written;

// Reads theme parts and checks the model they give, or the exact message when they are refused.
// Most inputs are the shared minimal theme with a piece of text replaced, so a case differs from a
// valid part only at the point under test. Model tests look at values, extra attributes and
// retained children, whose position says how many modelled places come before them. The error
// table goes through a helper that gives "ok" for a successful read, so input that is wrongly
// accepted shows up as a plain mismatch.
std::string error_of(std::string_view xml) {
  auto theme = read_theme_part(xml);
  return theme.ok() ? std::string("ok") : theme.error().to_string();
}

// The expected values mirror the text of the minimal theme, so a change to that text has to be
// matched here.
TEST(ThemeReader, ReadsTheMinimalTheme) {
  auto theme = read_theme_part(kMinimalTheme);
  ASSERT_TRUE(theme.ok()) << theme.error().to_string();
  EXPECT_EQ(theme->name, "T");
  EXPECT_TRUE(theme->extra_attributes.empty());
  EXPECT_EQ(theme->drawingml_namespace, kDrawingMlNamespace);
  const ColourScheme& colours = theme->elements.colour_scheme;
  EXPECT_EQ(colours.name, "C");
  // Slots are indexed in schema order, starting with dk1 and lt1. A std::get for a type the slot
  // does not hold throws, so these lines check the kind of colour as well as its value.
  EXPECT_EQ(std::get<SystemColour>(colours.slots[0].colour.value).last_colour, (Rgb{0, 0, 0}));
  // The source gives lt1 as a:sysClr with only a val, and the absent last colour stays unset and
  // does not turn into black.
  EXPECT_FALSE(std::get<SystemColour>(colours.slots[1].colour.value).last_colour.has_value());
  EXPECT_EQ(std::get<SrgbColour>(colours.slots[4].colour.value).rgb, (Rgb{0xAA, 0xBB, 0xCC}));
  // A scheme colour keeps the name it refers to; reading does not resolve it to the RGB value of
  // that slot.
  EXPECT_EQ(std::get<SchemeColour>(colours.slots[5].colour.value).val, "accent1");
  EXPECT_EQ(std::get<PresetColour>(colours.slots[6].colour.value).val, "red");
  ASSERT_EQ(colours.slots[9].colour.modifiers.size(), 1u);
  EXPECT_EQ(colours.slots[9].colour.modifiers[0].value, 75000);
  const FontScheme& fonts = theme->elements.font_scheme;
  EXPECT_EQ(fonts.major_font.latin.typeface, "Major");
  // An empty typeface is valid in a theme font collection. Only a missing attribute is an error,
  // as the row for a:cs in the error table shows.
  EXPECT_EQ(fonts.minor_font.ea.typeface, "");
  ASSERT_EQ(fonts.minor_font.script_fonts.size(), 1u);
  EXPECT_EQ(fonts.minor_font.script_fonts[0].script, "Jpan");
  const FormatScheme& formats = theme->elements.format_scheme;
  EXPECT_EQ(formats.name, "M");
  ASSERT_EQ(formats.fill_styles.fills.size(), 1u);
  // Fills are compared by their written markup, which covers the whole entry without taking its
  // type apart field by field.
  EXPECT_EQ(written(formats.fill_styles.fills[0]), "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
  ASSERT_EQ(formats.line_styles.lines.size(), 1u);
  ASSERT_EQ(formats.effect_styles.styles.size(), 1u);
  EXPECT_EQ(written(*formats.effect_styles.styles[0].effect_list), "<a:effectLst/>");
  ASSERT_EQ(formats.background_fill_styles.fills.size(), 1u);
  EXPECT_EQ(written(formats.background_fill_styles.fills[0]), "<a:noFill/>");
}

TEST(ThemeReader, ElementsAreMatchedByLocalName) {
  // Without prefixes, under the default namespace.
  std::string plain(kMinimalTheme);
  // Erases in place and searches again from the same index, since the text behind it has moved up
  // by two. The declaration xmlns:a= does not contain "a:", so it survives the loop and is changed
  // on the next line.
  for (size_t at = plain.find("a:"); at != std::string::npos; at = plain.find("a:", at)) plain.erase(at, 2);
  // Turns the prefix declaration into a default one, so the names without prefix are still in the
  // DrawingML namespace.
  plain = replaced(plain, "xmlns:a=", "xmlns=");
  auto unprefixed = read_theme_part(plain);
  auto prefixed = read_theme_part(kMinimalTheme);
  ASSERT_TRUE(unprefixed.ok()) << unprefixed.error().to_string();
  ASSERT_TRUE(prefixed.ok());
  // The default declaration is an extra attribute there; the modelled values are the
  // same, style entries included.
  EXPECT_EQ(unprefixed->extra_attributes, (ExtraAttributes{{"xmlns", std::string(kDrawingMlNamespace)}}));
  EXPECT_EQ(unprefixed->name, prefixed->name);
  // The schemes are compared one by one and not as whole themes, because the extra attributes of
  // the two roots differ.
  EXPECT_TRUE(unprefixed->elements.colour_scheme == prefixed->elements.colour_scheme);
  EXPECT_TRUE(unprefixed->elements.font_scheme == prefixed->elements.font_scheme);
  EXPECT_TRUE(unprefixed->elements.format_scheme == prefixed->elements.format_scheme);
}

// One row of the error table: a label printed on failure, the input, and the complete message
// expected.
struct ErrorCase {
  const char* what;
  std::string xml;
  std::string message;
};

// Makes a single edit to the minimal theme. A row that needs two edits has to nest the calls or
// build its text another way.
std::string with(std::string_view from, std::string_view to) { return replaced(kMinimalTheme, from, to); }

// The minimal theme with its colour scheme moved after the font scheme.
std::string font_scheme_first() {
  // The three offsets cut the theme into a head, the colour scheme, the font scheme and the rest.
  // This relies on the minimal theme having its schemes in schema order, because the lengths below
  // are differences of these offsets.
  const size_t colours = kMinimalTheme.find("<a:clrScheme");
  const size_t fonts = kMinimalTheme.find("<a:fontScheme");
  const size_t formats = kMinimalTheme.find("<a:fmtScheme");
  std::string out(kMinimalTheme.substr(0, colours));
  // The fonts go in before the colours. Both blocks are copied whole, so the order is the only
  // thing wrong with the result.
  out += kMinimalTheme.substr(fonts, formats - fonts);
  out += kMinimalTheme.substr(colours, fonts - colours);
  out += kMinimalTheme.substr(formats);
  return out;
}

// A repeated scheme or colour slot is reported as out of schema order, because the place it
// belongs to has already been passed. Where order is not checked, as for themeElements, the colour
// choice in a slot and a:effectLst, the message speaks of a duplicate.
TEST(ThemeReader, Errors) {
  // A declaration and a comment do not make a root, so the row that uses this gives the same
  // message as empty input.
  const std::string kDecl = "<?xml version=\"1.0\"?>";
  // An absent element and an empty one give different messages: without a:lt1 the theme "requires
  // lt1", with <a:lt1/> it "requires lt1 colour". The empty form is caught before the order is
  // looked at, so <a:fmtScheme/> ahead of the font scheme reports its missing children. Limits are
  // overstepped by one, as with stop position 100001 and line width 20116801. The rows with
  // truncated input name the innermost element still open.
  const std::vector<ErrorCase> cases = {
      {"empty input", "", "DrawingML theme requires theme"},
      {"declaration and comment only", kDecl + "<!-- x -->", "DrawingML theme requires theme"},
      {"empty-element root", "<a:theme/>", "DrawingML theme requires themeElements"},
      {"empty-element root with name", "<a:theme name=\"x\"/>", "DrawingML theme requires themeElements"},
      {"another root", "<w:document/>", "unexpected DrawingML theme element: w:document"},
      {"root without themeElements", "<a:theme><a:extLst/></a:theme>", "DrawingML theme requires themeElements"},
      {"second themeElements", replaced(kMinimalTheme, "</a:theme>", "<a:themeElements/></a:theme>"),
       "DrawingML theme contains duplicate themeElements"},
      {"empty-element themeElements", "<a:theme><a:themeElements/></a:theme>",
       "DrawingML theme requires themeElements children"},
      {"fontScheme before clrScheme", font_scheme_first(),
       "DrawingML clrScheme is out of schema order in themeElements"},
      {"two clrScheme", with("<a:fontScheme", "<a:clrScheme name=\"\"></a:clrScheme><a:fontScheme"),
       "DrawingML clrScheme is out of schema order in themeElements"},
      {"empty-element scheme", with("<a:fontScheme", "<a:fmtScheme/><a:fontScheme"),
       "DrawingML theme requires fmtScheme children"},
      {"clrScheme without name", with("<a:clrScheme name=\"C\">", "<a:clrScheme>"),
       "DrawingML clrScheme requires @name"},
      {"slot out of order", with("<a:lt1>", "<a:dk2><a:srgbClr val=\"000000\"/></a:dk2><a:lt1>"),
       "DrawingML lt1 is out of schema order in clrScheme"},
      {"slot repeated", with("<a:lt1>", "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1>"),
       "DrawingML dk1 is out of schema order in clrScheme"},
      {"slot missing", with("<a:lt1><a:sysClr val=\"window\"/></a:lt1>", ""), "DrawingML theme requires lt1"},
      {"empty-element slot", with("<a:lt1><a:sysClr val=\"window\"/></a:lt1>", "<a:lt1/>"),
       "DrawingML theme requires lt1 colour"},
      {"slot with only scRGB", with("<a:sysClr val=\"window\"/>", "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"),
       "DrawingML theme requires theme colour choice"},
      {"slot with two colours", with("<a:sysClr val=\"window\"/>", "<a:srgbClr val=\"000000\"/><a:sysClr val=\"w\"/>"),
       "DrawingML theme contains duplicate theme colour choice"},
      {"bad colour", with("112233", "12345"), "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {"empty colour tag rebinding a",
       with("<a:sysClr val=\"window\"/>", "<a:srgbClr xmlns:a=\"urn:other\" val=\"000000\"/>"),
       "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
      {"bad fill entry", with("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>",
                              "<a:gradFill><a:gsLst><a:gs pos=\"100001\"/></a:gsLst></a:gradFill></a:fillStyleLst>"),
       "DrawingML gradient stop is outside 0 to 100000: 100001"},
      {"bad line entry", with("<a:ln w=\"9525\">", "<a:ln w=\"20116801\">"),
       "DrawingML line width is outside 0 to 20116800: 20116801"},
      {"bad effect entry", with("<a:effectLst/>", "<a:effectLst><a:outerShdw/></a:effectLst>"),
       "DrawingML outerShdw requires a colour child"},
      {"fontScheme without name", with("<a:fontScheme name=\"F\">", "<a:fontScheme>"),
       "DrawingML fontScheme requires @name"},
      {"majorFont after minorFont", with("</a:fontScheme>", "<a:majorFont></a:majorFont></a:fontScheme>"),
       "DrawingML majorFont is out of schema order in fontScheme"},
      {"empty-element font collection", with("<a:minorFont>", "<a:minorFont/><a:minorFont>"),
       "DrawingML theme requires minorFont children"},
      {"ea before latin", with("<a:latin typeface=\"Major\"/><a:ea typeface=\"\"/>",
                               "<a:ea typeface=\"\"/><a:latin typeface=\"Major\"/>"),
       "DrawingML latin is out of schema order in font collection"},
      {"font before cs", with("<a:cs typeface=\"\"/></a:majorFont>",
                              "<a:font script=\"x\" typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"),
       "DrawingML font is out of schema order in font collection"},
      {"cs missing", with("<a:cs typeface=\"\"/></a:majorFont>", "</a:majorFont>"), "DrawingML theme requires cs"},
      {"cs without typeface", with("<a:cs typeface=\"\"/></a:majorFont>", "<a:cs/></a:majorFont>"),
       "DrawingML cs requires @typeface"},
      {"font without script or typeface", with("<a:font script=\"Jpan\" typeface=\"J\"/>", "<a:font/>"),
       "DrawingML font requires @script"},
      {"font without typeface", with("<a:font script=\"Jpan\" typeface=\"J\"/>", "<a:font script=\"Jpan\"/>"),
       "DrawingML font requires @typeface"},
      {"lnStyleLst before fillStyleLst",
       with("<a:fillStyleLst>", "<a:lnStyleLst></a:lnStyleLst><a:fillStyleLst>"),
       "DrawingML fillStyleLst is out of schema order in fmtScheme"},
      {"empty-element style list",
       with("<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>",
            "<a:fillStyleLst/>"),
       "DrawingML theme requires fillStyleLst entries"},
      {"style list missing", with("<a:bgFillStyleLst><a:noFill/></a:bgFillStyleLst>", ""),
       "DrawingML theme requires bgFillStyleLst"},
      {"two effect lists", with("<a:effectLst/>", "<a:effectLst/><a:effectLst></a:effectLst>"),
       "DrawingML theme contains duplicate effectLst"},
      {"end of input in lnStyleLst", std::string(kMinimalTheme.substr(0, kMinimalTheme.find("</a:lnStyleLst>"))),
       "missing required element: closing DrawingML lnStyleLst"},
      {"end of input in fontScheme", std::string(kMinimalTheme.substr(0, kMinimalTheme.find("<a:majorFont>"))),
       "missing required element: closing DrawingML fontScheme"},
      {"end of input in a colour", std::string(kMinimalTheme.substr(0, kMinimalTheme.find("<a:lumMod"))),
       "missing required element: closing srgbClr colour element"},
  };
  for (const ErrorCase& c : cases) {
    // The label is streamed rather than the input, which can be a whole theme.
    EXPECT_EQ(error_of(c.xml), c.message) << c.what;
  }
}

TEST(ThemeReader, MissingSchemesAndCollectionsNameTheFirstOneMissing) {
  // Takes out the font scheme, from its start tag up to the start of the format scheme. The second
  // argument of substr is a length, hence the subtraction.
  const std::string no_font_scheme = replaced(
      kMinimalTheme, kMinimalTheme.substr(kMinimalTheme.find("<a:fontScheme"),
                                          kMinimalTheme.find("<a:fmtScheme") - kMinimalTheme.find("<a:fontScheme")),
      "");
  // With the font scheme gone, a:fmtScheme follows a:clrScheme directly. The message still names
  // the scheme that is absent and does not complain about the order.
  EXPECT_EQ(error_of(no_font_scheme), "DrawingML theme requires fontScheme");
  const size_t major = kMinimalTheme.find("<a:majorFont>");
  const size_t minor = kMinimalTheme.find("<a:minorFont>");
  // Cuts from one start tag to the next in the same way, so the whole a:majorFont goes and
  // a:minorFont becomes the first collection.
  EXPECT_EQ(error_of(replaced(kMinimalTheme, kMinimalTheme.substr(major, minor - major), "")),
            "DrawingML theme requires majorFont");
}

TEST(ThemeReader, XmlLevelFailuresKeepTheReaderText) {
  // XML forbids the same attribute twice in one tag. The failure is in the attribute list, so it
  // has its own kind inside the wrapped error.
  auto malformed = read_theme_part(replaced(kMinimalTheme, "name=\"C\"", "name=\"C\" name=\"D\""));
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error().kind(), ThemeError::Kind::Xml);
  EXPECT_EQ(malformed.error().oxml_error().kind(), xml::OxmlError::Kind::XmlAttr);
  // Opens a comment that has no end, so the rest of the part is swallowed and the XML reader fails
  // before any theme rule is applied.
  auto syntax = read_theme_part(replaced(kMinimalTheme, "<a:dk1>", "<a:dk1><!-- "));
  ASSERT_FALSE(syntax.ok());
  EXPECT_EQ(syntax.error().kind(), ThemeError::Kind::Xml);
  // A search with rfind limited to index 0 tests for a prefix. Only the prefix is compared, since
  // the rest is the wording of the XML reader.
  EXPECT_EQ(syntax.error().to_string().rfind("XML error: ", 0), 0u) << syntax.error().to_string();
  // The byte FF cannot occur in UTF-8. It sits in an attribute name here, and the escape ends at
  // the equals sign because that is no hexadecimal digit.
  auto bad_name = read_theme_part(replaced(kMinimalTheme, "name=\"T\"", "n\xff=\"1\" name=\"T\""));
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.error().to_string().rfind("UTF-8 error: ", 0), 0u) << bad_name.error().to_string();
}

// All the edits go into one theme, so the test also shows that positions are counted separately
// for each parent.
TEST(ThemeReader, RetainedChildrenKeepTheirPlace) {
  std::string xml = replaced(kMinimalTheme, "</a:clrScheme>", "<a:extLst><a:ext uri=\"c\"/></a:extLst></a:clrScheme>");
  xml = replaced(xml, "</a:fmtScheme>", "<a:extLst/></a:fmtScheme>");
  // The second entry for Jpan checks that scripts are kept as a list, without merging equal names.
  xml = replaced(xml, "<a:font script=\"Jpan\" typeface=\"J\"/>",
                 "<a:font script=\"Jpan\" typeface=\"J\"/><a:font script=\"Jpan\" typeface=\"K\"/><a:extLst/>");
  xml = replaced(xml, "<a:effectLst/>", "<a:effectLst/><a:scene3d/>");
  // The a:hslClr is not one of the modelled colour kinds. It is retained as raw markup and does
  // not count as the colour of the slot, so the a:sysClr after it is no duplicate.
  xml = replaced(xml, "<a:lt1><a:sysClr val=\"window\"/>", "<a:lt1><a:hslClr/><a:sysClr val=\"window\"/>");
  xml = replaced(xml, "</a:themeElements>", "</a:themeElements><a:objectDefaults/><a:extLst><a:ext/></a:extLst>");
  // The comment leaves no trace in the model, while the a:custClrLst next to it is retained.
  xml = replaced(xml, "<a:clrScheme", "<!-- dropped --><a:custClrLst/><a:clrScheme");
  auto theme = read_theme_part(xml);
  ASSERT_TRUE(theme.ok()) << theme.error().to_string();
  const ThemeElements& e = theme->elements;
  // All twelve colour slots come before the extension list, hence position 12.
  EXPECT_EQ(e.colour_scheme.retained, (std::vector<RetainedChild>{{"<a:extLst><a:ext uri=\"c\"/></a:extLst>", 12}}));
  EXPECT_EQ(e.colour_scheme.slots[1].retained, (std::vector<RetainedChild>{{"<a:hslClr/>", 0}}));
  // The four style lists come first, hence 4.
  EXPECT_EQ(e.format_scheme.retained, (std::vector<RetainedChild>{{"<a:extLst/>", 4}}));
  ASSERT_EQ(e.font_scheme.minor_font.script_fonts.size(), 2u);  // repeated scripts are both kept
  EXPECT_EQ(e.font_scheme.minor_font.script_fonts[1].typeface, "K");
  // The count includes the script fonts: latin, ea and cs make three and the two Jpan entries make
  // five.
  EXPECT_EQ(e.font_scheme.minor_font.retained, (std::vector<RetainedChild>{{"<a:extLst/>", 5}}));
  // The position is 1 because the effect list comes before a:scene3d.
  EXPECT_EQ(e.format_scheme.effect_styles.styles[0].retained, (std::vector<RetainedChild>{{"<a:scene3d/>", 1}}));
  EXPECT_EQ(e.retained, (std::vector<RetainedChild>{{"<a:custClrLst/>", 0}}));
  // Both children follow a:themeElements and share position 1, so their order in the list is what
  // keeps them in source order.
  EXPECT_EQ(theme->retained, (std::vector<RetainedChild>{{"<a:objectDefaults/>", 1}, {"<a:extLst><a:ext/></a:extLst>", 1}}));
}

TEST(ThemeReader, AttributesAreModelledOrKept) {
  // The ampersand is written as a reference to check that extra attributes hold the resolved text
  // "A&B" and not the source spelling.
  std::string xml = replaced(kMinimalTheme, "name=\"T\"", "xmlns:r=\"urn:r\" name=\"T\" x=\"A&amp;B\"");
  xml = replaced(xml, "<a:latin typeface=\"Major\"/>", "<a:latin typeface=\"Aptos\" panose=\"02110004020202020204\"/>");
  // The name is optional on a:fmtScheme, whereas a:clrScheme and a:fontScheme are refused without
  // one.
  xml = replaced(xml, "<a:fmtScheme name=\"M\">", "<a:fmtScheme>");
  xml = replaced(xml, "<a:effectStyle>", "<a:effectStyle k=\"v\">");
  auto theme = read_theme_part(xml);
  ASSERT_TRUE(theme.ok()) << theme.error().to_string();
  // The declaration of r is kept like an ordinary attribute. The one for a is missing from this
  // list because it goes into the namespace field of the theme.
  EXPECT_EQ(theme->extra_attributes, (ExtraAttributes{{"xmlns:r", "urn:r"}, {"x", "A&B"}}));
  const FontCollection& major = theme->elements.font_scheme.major_font;
  EXPECT_EQ(major.latin.typeface, "Aptos");
  EXPECT_EQ(major.latin.extra_attributes, (ExtraAttributes{{"panose", "02110004020202020204"}}));
  EXPECT_FALSE(theme->elements.format_scheme.name.has_value());
  EXPECT_EQ(theme->elements.format_scheme.effect_styles.styles[0].extra_attributes, (ExtraAttributes{{"k", "v"}}));
  // A qualified name is not the modelled one: x:name stays an extra attribute.
  auto other = read_theme_part(replaced(kMinimalTheme, "name=\"T\"", "x:name=\"T\""));
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(other->name.has_value());
  EXPECT_EQ(other->extra_attributes, (ExtraAttributes{{"x:name", "T"}}));
}

TEST(ThemeReader, EmptyFormsThatAreAccepted) {
  // Leaves a:lnStyleLst with a start and an end tag and no entries, which reads as an empty list.
  // A list written as a single empty tag is an error instead.
  std::string xml = replaced(kMinimalTheme, "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>", "");
  // Both spellings of an empty style are accepted and each gives its own entry, so the expected
  // count is two.
  xml = replaced(xml, "<a:effectStyle><a:effectLst/></a:effectStyle>", "<a:effectStyle/><a:effectStyle></a:effectStyle>");
  xml = replaced(xml, "name=\"T\"", "");
  auto theme = read_theme_part(xml);
  ASSERT_TRUE(theme.ok()) << theme.error().to_string();
  EXPECT_FALSE(theme->name.has_value());
  EXPECT_TRUE(theme->elements.format_scheme.line_styles.lines.empty());
  ASSERT_EQ(theme->elements.format_scheme.effect_styles.styles.size(), 2u);
  // No effect list is not the same as an empty one: the field stays unset here, while an
  // <a:effectLst/> sets it.
  EXPECT_FALSE(theme->elements.format_scheme.effect_styles.styles[0].effect_list.has_value());
  EXPECT_FALSE(theme->elements.format_scheme.effect_styles.styles[1].effect_list.has_value());
}

TEST(ThemeReader, TheRootNamespaceIsKeptForTheWriter) {
  // Only the namespace value changes and the prefix stays the same, so a difference in the result
  // can come only from that value.
  const std::string strict = replaced(kMinimalTheme, "http://schemas.openxmlformats.org/drawingml/2006/main",
                                      "http://purl.oclc.org/ooxml/drawingml/main");
  auto theme = read_theme_part(strict);
  ASSERT_TRUE(theme.ok());
  EXPECT_EQ(theme->drawingml_namespace, "http://purl.oclc.org/ooxml/drawingml/main");
  // The declaration of a is held in the namespace field alone, so that writing it back does not
  // produce it twice.
  EXPECT_TRUE(theme->extra_attributes.empty());
  // A root under another prefix that does not declare `a` gives its own namespace.
  std::string other(kMinimalTheme);
  // The start and end tag of the root have to change together to keep the XML well formed. The
  // children keep their a: prefix, now undeclared, and are still found because matching goes by
  // local name.
  other = replaced(other, "<a:theme xmlns:a=", "<t:theme xmlns:t=");
  other = replaced(other, "</a:theme>", "</t:theme>");
  auto prefixed = read_theme_part(other);
  ASSERT_TRUE(prefixed.ok()) << prefixed.error().to_string();
  EXPECT_EQ(prefixed->drawingml_namespace, kDrawingMlNamespace);
  // The xmlns:t declaration stays an extra attribute even though its value also fills the
  // namespace field, because only a declaration of a is taken out of the list.
  EXPECT_EQ(prefixed->extra_attributes, (ExtraAttributes{{"xmlns:t", std::string(kDrawingMlNamespace)}}));
}

// A theme in the strict DrawingML namespace writes its values as percentages, which the
// typed entries do not read; the entries stay verbatim in their places.
TEST(ThemeReader, StrictStyleEntriesAreKeptVerbatim) {
  // The inner call changes the namespace and the outer one replaces the last fill entry with a
  // gradient whose stop is at "50%", which a typed read would refuse.
  const std::string strict =
      replaced(replaced(kMinimalTheme, kDrawingMlNamespace, "http://purl.oclc.org/ooxml/drawingml/main"),
               "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>",
               "<a:gradFill><a:gsLst><a:gs pos=\"50%\"/></a:gsLst></a:gradFill></a:fillStyleLst>");
  auto theme = read_theme_part(strict);
  ASSERT_TRUE(theme.ok()) << theme.error().to_string();
  const FillStyleList& fills = theme->elements.format_scheme.fill_styles;
  EXPECT_TRUE(fills.fills.empty());
  // The entry has to be found here, since the empty typed list above would look the same if it had
  // been dropped.
  ASSERT_EQ(fills.retained.size(), 1u);
  EXPECT_EQ(fills.retained[0].raw, "<a:gradFill><a:gsLst><a:gs pos=\"50%\"/></a:gsLst></a:gradFill>");
  // The line entry holds no percentage, yet it is not typed either: the namespace of the root
  // decides this for the style lists, not the values of a single entry.
  EXPECT_TRUE(theme->elements.format_scheme.line_styles.lines.empty());
}

}  // namespace theme_test
}  // namespace tavro::drawing
