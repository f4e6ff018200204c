// Test helpers; see theme_test_util.h.
#include "drawing/theme_test_util.h"

#include <cstdlib>
#include <iostream>

#include "drawing/effect_list_writer.h"
#include "drawing/fill_writer.h"
#include "drawing/line_properties_writer.h"
#include "xml/writer.h"

namespace tavro::drawing::testing {

// The colour slots differ in form: a system colour with and without lastClr, RGB, scheme and
// preset colours, and an RGB value with a modifier inside. The tests search for and replace
// literal pieces of this text, and one compares the writer's output with it byte by byte, so
// spacing, attribute order and letter case all matter. Only aabbcc is in lower case.
const std::string_view kMinimalTheme =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
    "<a:themeElements>"
    "<a:clrScheme name=\"C\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"112233\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"445566\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"aabbcc\"/></a:accent1>"
    "<a:accent2><a:schemeClr val=\"accent1\"/></a:accent2>"
    "<a:accent3><a:prstClr val=\"red\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"000004\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"000005\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"000006\"><a:lumMod val=\"75000\"/></a:srgbClr></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
    "</a:clrScheme>"
    "<a:fontScheme name=\"F\">"
    "<a:majorFont><a:latin typeface=\"Major\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Minor\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Jpan\" typeface=\"J\"/></a:minorFont>"
    "</a:fontScheme>"
    "<a:fmtScheme name=\"M\">"
    "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:noFill/></a:bgFillStyleLst>"
    "</a:fmtScheme>"
    "</a:themeElements>"
    "</a:theme>";

// Works on a copy, so the shared fixture never changes. Only the first match is swapped: "bc" to
// "X" in "abcabc" gives "aXabc".
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  // Returning the text unchanged here would let a test pass or fail on a fixture it never altered,
  // so the process stops instead.
  if (at == std::string_view::npos) {
    std::cerr << "test fault: no " << from << " in the fixture\n";
    std::abort();
  }
  std::string out(text.substr(0, at));
  out += to;
  out += text.substr(at + from.size());
  return out;
}

namespace {

// The writer appends to `out` through the reference it was given, so the finished text is read
// from there and not from the result `r`. On failure, whatever was already written is dropped and
// only the error text comes back, which lets a test compare either outcome as one string.
template <class Value, class Write>
std::string written_with(const Value& value, Write write) {
  std::string out;
  xml::Writer w(out);
  auto r = write(value, w);
  return r ? out : "error: " + r.error().to_string();
}

}  // namespace

std::string written(const Fill& fill) { return written_with(fill, write_fill); }
std::string written(const LineProperties& line) { return written_with(line, write_line_properties); }
std::string written(const EffectList& effects) { return written_with(effects, write_effect_list); }

}  // namespace tavro::drawing::testing
