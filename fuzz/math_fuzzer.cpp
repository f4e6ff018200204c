// Drives the equation readers and writer over arbitrary bytes: whatever reads as an
// inline or display equation is written, read again and written again. The writer must
// accept every model the readers build, the written form must read, and from there on
// reading and writing is a fixed point (equal bytes, equal models), unless the writer
// left out a character XML does not allow (the part writer refuses such a part). The renderability
// test and the single-element readers run too, for crashes only. The comparison
// instance writes an inline equation as the save path does.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "oxml/math/math_comparison_writer.h"
#include "oxml/math/office_math.h"
#include "oxml/math/office_math_writer.h"
#include "oxml/math/retained_math_element.h"
#include "oxml/math/unrenderable_math.h"
#include "xml/writer.h"

namespace math_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

// The equation written, or nothing when the writer left out a character XML does not
// allow: a part holding it is refused by the part writer, so it never reads again.
std::optional<std::string> written(const OfficeMathContent& c) {
  std::string out;
  xml::Writer w(out);
  check(write_office_math_content(w, c).ok());
  if (w.forbidden_character()) return std::nullopt;
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Half the inputs find m bound already, as inside a document whose root declares it.
  MathBindings bindings;
  if (size > 0 && (data[0] & 1)) bindings.push_back(NamespaceBinding{"m", std::string(kMathNamespace)});

  (void)read_math_element(bytes, bindings);
  (void)scan_retained_math_element(bytes, bindings);
  (void)check_canonical_math_prefix(bytes, bindings, "oMath");
  if (auto e = read_math_element(bytes, bindings); e.ok() && e->has_value()) {
    (void)math_element_has_unrenderable_preservation(**e);
    std::string out;
    xml::Writer w(out);
    check(write_math_element(w, **e).ok());
  }

  const std::optional<OfficeMathContent> first = read_office_math_content(bytes, bindings);
  if (!first) return 0;
  (void)office_math_has_unrenderable_preservation(*first);
  const std::optional<std::string> written_once = written(*first);
  if (!written_once) return 0;
  const std::string& once = *written_once;
  if (const CT_OMath* inline_equation = std::get_if<0>(&*first)) {
    std::string lent;
    if (write_office_math_for_comparison(lent, *inline_equation, true)) check(lent == once);
  }
  const std::optional<OfficeMathContent> second = read_office_math_content(once, bindings);
  check(second.has_value());
  const std::optional<std::string> twice = written(*second);
  check(twice == once);
  const std::optional<OfficeMathContent> third = read_office_math_content(*twice, bindings);
  check(third.has_value() && *third == *second);
  return 0;
}

}  // namespace math_fuzzer
