// Drives the run, paragraph and section property readers over arbitrary bytes, and,
// when a read succeeds, the canonical merge and the writers over its record (the
// property writers put children read out of schema order back in their order).
// The first byte picks the container; the rest is the element's XML.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/paragraph_properties_writer.h"
#include "oxml/properties/property_order.h"
#include "oxml/properties/run_properties.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/section/section_properties.h"
#include "oxml/section/section_properties_writer.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace property_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

void run_ppr(std::string_view xml) {
  auto p = parse_paragraph_properties_fragment(xml, {"w"});
  if (!p) return;
  check(p->revision_xml.size() == p->revision_xml_positions.size());
  std::string out;
  xml::Writer w(out);
  (void)merge_retained_ppr_children(w, "<w:pPr><w:pStyle w:val=\"a\"/><w:jc w:val=\"left\"/></w:pPr>", *p);
  std::string whole;
  xml::Writer ww(whole);
  (void)write_paragraph_properties(ww, *p);
}

void run_rpr(std::string_view xml) {
  auto r = parse_run_properties_fragment(xml, {"w"}, {{"x", "urn:x"}});
  if (!r) return;
  check(r->revision_xml.size() == r->revision_xml_positions.size());
  std::string out;
  xml::Writer w(out);
  (void)merge_retained_rpr_children(w, "<w:rPr><w:b/><w:rtl/></w:rPr>", *r);
  std::string whole;
  xml::Writer ww(whole);
  (void)write_run_properties(ww, *r, std::nullopt);
}

void run_sect(std::string_view xml) {
  xml::Reader reader(xml);
  auto ev = reader.next();
  while (ev && !ev->is_eof() && !ev->is_start()) ev = reader.next();
  if (!ev || !ev->is_start()) return;
  auto scope = extend_namespace_scope(ev->content, {"w"});
  if (!scope) return;
  auto s = read_section_properties(reader, *scope, {});
  if (!s) return;
  check(s->extra_xml.size() == s->extra_xml_positions.size());
  std::string out;
  xml::Writer w(out);
  (void)write_section_properties(w, *s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: run_ppr(xml); break;
    case 1: run_rpr(xml); break;
    default: run_sect(xml); break;
  }
  return 0;
}

}  // namespace property_fuzzer
