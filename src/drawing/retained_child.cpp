// Tested by tests/cpp/drawing/retained_child_test.cpp.
#include "drawing/retained_child.h"

namespace tavro::drawing {

// Puts content the records do not model back into the output, and holds the small attribute
// helpers that record writers share. Child text goes out through append_raw, while attribute
// values go through writer.attribute. A caller must finish the start tag before asking for a
// position, as finish_with_retained does, or the raw elements would land inside the open tag.
void write_retained_at_position(const std::vector<RetainedChild>& retained, uint32_t position,
                                xml::Writer& writer) {
  for (const RetainedChild& child : retained)
    if (child.position == position) writer.append_raw(child.raw);
}

void finish_with_retained(std::string_view name, const std::vector<RetainedChild>& retained, xml::Writer& writer) {
  // Retained attributes play no part here; they must be written before this call, while the tag is
  // still open.
  if (retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_retained_at_position(retained, 0, writer);
  writer.end(name);
}

void write_attribute(xml::Writer& writer, std::string_view name, std::string_view value) {
  writer.attribute(name, value);
}

void write_optional_attribute(xml::Writer& writer, std::string_view name, const std::optional<std::string>& value) {
  if (value) write_attribute(writer, name, *value);
}

void write_optional_attribute(xml::Writer& writer, std::string_view name, const std::optional<bool>& value) {
  if (value) writer.attribute(name, *value ? "1" : "0");
}

void write_extra_attributes(xml::Writer& writer, const ExtraAttributes& attributes) {
  for (const auto& [name, value] : attributes) write_attribute(writer, name, value);
}

}  // namespace tavro::drawing
