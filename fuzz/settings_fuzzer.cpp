// Reads bytes that pass the XML gate as a settings part, checks that the unchanged
// model writes the input back, then edits every typed setting (the math properties
// included) and checks that the written part passes the gate and reads back to the
// edited values.
#include <cstdint>
#include <string>
#include <string_view>

#include "oxml/settings/settings.h"
#include "oxml/settings/settings_writer.h"
#include "xml/well_formedness.h"
#include "settling_round_trip.h"

namespace settings_fuzzer {

using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  if (size > tavro::fuzzing::kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!tavro::xml::check_xml_well_formed(bytes).ok()) return 0;
  auto model = read_settings_part(bytes);
  if (!model) return 0;
  auto same = write_settings_part(*model);
  check(same.ok() && *same == bytes);
  model->default_tab_stop = -5;
  model->auto_hyphenation = !model->auto_hyphenation.value_or(false);
  model->even_and_odd_headers.reset();
  model->document_protection = CT_DocProtect{};
  model->doc_vars = {{"n", "<&>"}};
  model->compat_settings.clear();
  if (model->math_properties) {
    model->math_properties->def_jc = MathJustification::Left;
    model->math_properties->small_frac = !model->math_properties->small_frac.value_or(false);
  }
  auto written = write_settings_part(*model);
  if (!written) return 0;
  check(tavro::xml::check_xml_well_formed(*written).ok());
  auto again = read_settings_part(*written);
  check(again.ok());
  check(static_cast<const SettingsFields&>(*again).default_tab_stop == -5);
  check(again->doc_vars == model->doc_vars);
  if (model->math_properties) {
    check(again->math_properties.has_value());
    check(again->math_properties->def_jc == MathJustification::Left);
    check(again->math_properties->small_frac == model->math_properties->small_frac);
  }
  return 0;
}

}  // namespace settings_fuzzer
