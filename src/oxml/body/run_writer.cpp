// Tested by tests/cpp/oxml/body/run_writer_test.cpp.
#include "oxml/body/run_writer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "oxml/common/detail/body_writing.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/drawing/drawing_writer.h"

namespace tavro::oxml {
namespace {

// Returns a pointer into the run itself, valid only while `content_attributes` is unchanged, or
// null when the item has no entry. `index` is a position in `content`, so a w:rPr does not shift
// it.
const std::vector<ExtraAttribute>* content_attributes_of(const CT_R& run, size_t index) {
  for (const RunContentAttributes& a : run.content_attributes)
    if (a.content_index == index) return &a.attributes;
  return nullptr;
}

void write_text(xml::Writer& w, std::string_view name, const CT_Text& t, const std::vector<ExtraAttribute>* extra) {
  w.begin_tag(name);
  if (t.preserve_space) w.attribute("xml:space", "preserve");
  if (extra != nullptr) detail::write_extra_attributes(w, *extra);
  w.finish_start();
  w.text(t.text);
  w.end(name);
}

// `attr` is the attribute the model holds a value for and goes out before the kept ones; `extra`
// may be null.
void write_empty(xml::Writer& w, std::string_view name, const std::vector<ExtraAttribute>* extra,
                 std::optional<std::pair<std::string_view, std::string>> attr = std::nullopt) {
  w.begin_tag(name);
  if (attr) w.attribute(attr->first, attr->second);
  if (extra != nullptr) {
    // A kept attribute that the modelled one now replaces (a break's kept w:type once
    // the break is a page or column break) is left out.
    for (const ExtraAttribute& e : *extra) {
      // A break read with w:type="textWrapping" keeps that attribute in `extra`. While it stays a
      // Line break, `attr` is empty and the kept type is written; once set to Page, writing both
      // would repeat w:type and make the tag malformed. The `is_word` test spares an attribute of
      // another namespace that shares the local name.
      if (attr && e.is_word && xml::local_name(e.name) == xml::local_name(attr->first)) continue;
      detail::write_extra_attributes(w, {e});
    }
  }
  w.finish_empty();
}

}  // namespace

// An error from the properties, a fragment or a drawing returns at once with w:r still open, so
// the output is then not a complete run.
Result<void, xml::OxmlError> write_run(xml::Writer& writer, const CT_R& run,
                                       const std::optional<std::string>& word_namespace) {
  writer.begin_tag("w:r");
  if (word_namespace) writer.attribute("xmlns:w", kWordMainNamespace);
  write_start_tag_attributes(writer, run.extra_attributes);
  writer.finish_start();

  // Positions are usable only when there is one per fragment. Otherwise they are ignored, and
  // fragments go out in list order: some ahead of comment references, the rest after the content.
  const bool positioned = run.extra_xml_positions.size() == run.extra_xml.size();
  size_t trailing_written = 0;  // fragments written in list order (trailing mode)
  const auto fragments_at = [&](uint64_t count) -> Result<void, xml::OxmlError> {
    if (!positioned) return Ok{};
    for (size_t i = 0; i < run.extra_xml.size(); ++i) {
      // Without the mask, a fragment at position 2 with bit 63 set would never equal a count of 2.
      // Fragments sharing a count keep their list order.
      if ((run.extra_xml_positions[i] & kRunPositionMask) != count) continue;
      TAVRO_TRY(detail::write_retained_fragment(writer, run.extra_xml[i], word_namespace));
    }
    return Ok{};
  };

  TAVRO_TRY(fragments_at(0));
  // Mirrors the reader's count of modelled children. For w:rPr, w:t, w:fldChar, w:t the retained
  // w:fldChar has position 2: the properties make the count 1, the first text makes it 2, and the
  // fragment goes out before the second text.
  uint64_t count = 0;
  if (run.properties) {
    TAVRO_TRY(write_present_run_properties(writer, *run.properties, word_namespace));
    count = 1;
    TAVRO_TRY(fragments_at(1));
  }
  for (size_t k = 0; k < run.content.size(); ++k) {
    const std::vector<ExtraAttribute>* extra = content_attributes_of(run, k);
    const RunContent& item = run.content[k];
    if (const auto* t = std::get_if<RunText>(&item)) {
      write_text(writer, "w:t", t->value, extra);
    } else if (const auto* d = std::get_if<RunDeletedText>(&item)) {
      write_text(writer, "w:delText", d->value, extra);
    } else if (std::holds_alternative<RunTab>(item)) {
      write_empty(writer, "w:tab", extra);
    } else if (const auto* b = std::get_if<RunBreak>(&item)) {
      std::optional<std::pair<std::string_view, std::string>> type;
      if (b->type == BreakType::Page) type.emplace("w:type", "page");
      if (b->type == BreakType::Column) type.emplace("w:type", "column");
      write_empty(writer, "w:br", extra, type);
    } else if (const auto* f = std::get_if<FootnoteRef>(&item)) {
      write_empty(writer, "w:footnoteReference", extra, std::pair<std::string_view, std::string>("w:id", std::to_string(f->id)));
    } else if (const auto* e = std::get_if<EndnoteRef>(&item)) {
      write_empty(writer, "w:endnoteReference", extra, std::pair<std::string_view, std::string>("w:id", std::to_string(e->id)));
    } else if (const auto* c = std::get_if<CommentReference>(&item)) {
      if (!positioned) {
        // With `raw_before` 2 and three fragments, the first two precede the reference and the
        // third waits. The minimum guards the index when fragments have since been removed, and
        // `trailing_written` never goes back, so none is written twice.
        const size_t upto = std::min(c->raw_before, run.extra_xml.size());
        for (; trailing_written < upto; ++trailing_written)
          TAVRO_TRY(detail::write_retained_fragment(writer, run.extra_xml[trailing_written], word_namespace));
      }
      write_empty(writer, "w:commentReference", extra, std::pair<std::string_view, std::string>("w:id", std::to_string(c->id)));
    } else if (const auto* drawing = std::get_if<Drawing>(&item)) {
      TAVRO_TRY(write_drawing(writer, *drawing->value, word_namespace));
    }
    // A Field is written by the paragraph writer, and only when it is alone in its run;
    // beside other items it is left out but still counts.
    ++count;
    TAVRO_TRY(fragments_at(count));
  }
  // A fragment counted past the last modelled child (a model edited in memory) still
  // goes out, before the end tag, so that nothing kept is dropped.
  if (positioned) {
    // Strictly greater, because positions 0 to `count` have already been written above.
    for (size_t i = 0; i < run.extra_xml.size(); ++i)
      if ((run.extra_xml_positions[i] & kRunPositionMask) > count)
        TAVRO_TRY(detail::write_retained_fragment(writer, run.extra_xml[i], word_namespace));
  }
  if (!positioned) {
    for (; trailing_written < run.extra_xml.size(); ++trailing_written)
      TAVRO_TRY(detail::write_retained_fragment(writer, run.extra_xml[trailing_written], word_namespace));
  }
  writer.end("w:r");
  return Ok{};
}

}  // namespace tavro::oxml
