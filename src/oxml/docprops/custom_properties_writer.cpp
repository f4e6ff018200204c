// Tested by tests/cpp/oxml/docprops/custom_properties_test.cpp.
#include "oxml/docprops/custom_properties_writer.h"

#include "oxml/common/detail/written_scope.h"
#include "oxml/docprops/detail/custom_property_fields.h"
#include "xml/writer.h"

namespace tavro::oxml {

using detail::kCustomWrittenRoot;

std::string write_custom_properties_part(const CustomProperties& props) {
  // A writer of its own string gathers the part in its buffer and hands it over whole:
  // one allocation, where a caller's string grew by doubling at each call.
  xml::Writer w(xml::Indent{});
  detail::write_root_start(w, "Properties", kCustomWrittenRoot, props.root_namespaces);
  for (const CustomProperty& p : props.properties) {
    w.begin_tag("property");
    w.attribute("fmtid", p.fmtid);
    w.attribute("pid", std::to_string(p.pid));
    if (p.name) w.attribute("name", *p.name);
    w.attributes(p.extra_attributes);
    w.finish_start();
    const CustomPropertyValue& v = p.value;
    auto element = [&](std::string_view name, std::string_view text) {
      w.start(name);
      w.text(text);
      w.end(name);
    };
    switch (v.kind) {
      case CustomPropertyValue::Kind::Lpstr: element("vt:lpstr", v.text); break;
      case CustomPropertyValue::Kind::Lpwstr: element("vt:lpwstr", v.text); break;
      case CustomPropertyValue::Kind::Filetime: element("vt:filetime", v.text); break;
      case CustomPropertyValue::Kind::I4: element("vt:i4", std::to_string(v.i4)); break;
      case CustomPropertyValue::Kind::R8: element("vt:r8", format_custom_r8(v.r8)); break;
      case CustomPropertyValue::Kind::Bool: element("vt:bool", v.boolean ? "true" : "false"); break;
      case CustomPropertyValue::Kind::Empty: w.empty("vt:empty"); break;
      case CustomPropertyValue::Kind::Raw: w.append_raw(v.text); break;
    }
    w.end("property");
  }
  w.end("Properties");
  return w.take();
}

}  // namespace tavro::oxml
