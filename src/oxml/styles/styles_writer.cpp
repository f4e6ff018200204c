// Tested by tests/cpp/oxml/styles/styles_writer_test.cpp.
//
// A style's children are written in the order they were read, modelled and retained
// alike; children added in memory are placed by their rank in the schema sequence (see
// style_children_in_order). Scalar children prefer their kept source: unchanged it is
// appended as read, changed it is rewritten with the new value; w:pPr, w:rPr and
// w:tblPr are appended as read while the model still holds what was read from them.
#include "oxml/styles/styles_writer.h"

#include <algorithm>
#include <vector>

#include "oxml/common/detail/body_writing.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/numbering/numbering.h"
#include "oxml/properties/paragraph_properties_writer.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/styles/detail/style_scalars.h"
#include "oxml/styles/kept_fragment.h"
#include "oxml/table/table_properties_writer.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

const WordPrefixScope kWriterScope{"w"};

const StyleChildFragment* first_source(const CT_Style& s, uint8_t rank) {
  for (const StyleChildFragment& f : s.scalar_sources)
    if (f.rank == rank) return &f;
  return nullptr;
}

// The first tag of a fragment with its Word prefixes; none when it holds no element.
struct FirstTag {
  std::string content;
  bool is_start = false;
  WordPrefixScope scope;
};
Result<std::optional<FirstTag>, xml::OxmlError> first_tag(std::string_view fragment, bool start_only) {
  xml::Reader r(fragment);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return std::optional<FirstTag>();
    if (!(start_only ? ev.is_start() : ev.is_tag())) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, kWriterScope));
    return std::optional<FirstTag>(FirstTag{std::string(ev.content), ev.is_start(), std::move(scope)});
  }
}

Result<void, xml::OxmlError> write_string_child(xml::Writer& w, const CT_Style& s, std::string_view name,
                                                uint8_t rank, const std::optional<std::string>& value) {
  if (!value) return Ok{};
  if (const StyleChildFragment* src = first_source(s, rank)) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> kept, read_fragment_val(src->xml));
    if (kept && *kept == *value) {
      w.append_raw(src->xml);
      return Ok{};
    }
    return rewrite_fragment_with_val(w, src->xml, *value);
  }
  w.empty(name, {{"w:val", *value}});
  return Ok{};
}

Result<void, xml::OxmlError> write_toggle_child(xml::Writer& w, const CT_Style& s, std::string_view name,
                                                uint8_t rank, const std::optional<bool>& value) {
  if (!value) return Ok{};
  if (const StyleChildFragment* src = first_source(s, rank)) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<FirstTag> tag, first_tag(src->xml, false));
    std::optional<bool> kept;
    if (tag) {
      TAVRO_ASSIGN_OR_RETURN(kept, read_style_toggle(tag->content, tag->scope));
    }
    if (kept && *kept == *value) {
      w.append_raw(src->xml);
      return Ok{};
    }
    return rewrite_fragment_with_val(w, src->xml, *value ? "1" : "0");
  }
  if (*value) {
    w.empty(name);
  } else {
    w.empty(name, {{"w:val", "0"}});
  }
  return Ok{};
}

Result<void, xml::OxmlError> write_priority_child(xml::Writer& w, const CT_Style& s) {
  if (!s.priority) return Ok{};
  const std::string text = std::to_string(*s.priority);
  if (const StyleChildFragment* src = first_source(s, style_rank::kUiPriority)) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> kept, read_fragment_val(src->xml));
    if (kept && parse_style_priority(*kept) == s.priority) {
      w.append_raw(src->xml);
      return Ok{};
    }
    return rewrite_fragment_with_val(w, src->xml, text);
  }
  w.empty("w:uiPriority", {{"w:val", text}});
  return Ok{};
}

bool same_optional(const auto& a, const auto& b) { return a.has_value() == b.has_value() && (!a || *a == *b); }

// A table style override whose kept text no longer agrees with the model, rebuilt
// from the model with the children it does not model (w:rPr, w:trPr, others).
Result<std::string, xml::OxmlError> rebuild_override(const CT_TblStylePr& o) {
  struct Kept {
    int rank;
    std::string xml;
  };
  std::vector<Kept> kept;
  xml::Reader r(o.xml);
  WordPrefixScope root_scope = kWriterScope;
  std::vector<NamespaceBinding> root_decls;
  bool in_root = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) break;
    if (!ev.is_tag()) continue;
    if (!in_root) {
      if (!ev.is_start()) continue;
      in_root = true;
      TAVRO_ASSIGN_OR_RETURN(root_scope, extend_namespace_scope(ev.content, kWriterScope));
      TAVRO_ASSIGN_OR_RETURN(root_decls, collect_tag_namespace_declarations(ev.content));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, root_scope));
    if (is_word_qname(ev.name, "pPr", child) || is_word_qname(ev.name, "tblPr", child) ||
        is_word_qname(ev.name, "tcPr", child)) {
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
      continue;
    }
    const int rank = is_word_qname(ev.name, "rPr", child) ? 1 : is_word_qname(ev.name, "trPr", child) ? 3 : 5;
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(r, ev));
    // The override's own declarations may be what the child relies on.
    TAVRO_ASSIGN_OR_RETURN(raw, detail::complete_fragment(std::move(raw), root_decls));
    kept.push_back({rank, std::move(raw)});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.rank < b.rank; });
  std::string out;
  xml::Writer w(out);
  w.begin_tag("w:tblStylePr");
  w.attribute("w:type", o.override_type);
  write_start_tag_attributes(w, o.extra_attributes, "w:type");
  w.finish_start();
  size_t next = 0;
  auto flush = [&](int limit) {
    while (next < kept.size() && kept[next].rank < limit) w.append_raw(kept[next++].xml);
  };
  if (o.paragraph_properties) TAVRO_TRY(write_paragraph_properties(w, *o.paragraph_properties));
  flush(2);
  if (o.table_properties) write_table_properties(w, *o.table_properties);
  flush(4);
  if (o.cell_properties) write_table_cell_properties(w, *o.cell_properties);
  flush(6);
  w.end("w:tblStylePr");
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

Result<void, xml::OxmlError> write_override(xml::Writer& w, const CT_TblStylePr& o) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<FirstTag> tag, first_tag(o.xml, true));
  std::optional<std::string> type;
  if (tag) {
    TAVRO_ASSIGN_OR_RETURN(type, find_word_attribute(tag->content, tag->scope, "type"));
  }
  // The reader read the kept text under the same scope; its result stands while the
  // text is the one it read.
  TableStyleOverrideContent read_again;
  if (!o.as_read.content || o.as_read.xml != o.xml) {
    TAVRO_ASSIGN_OR_RETURN(read_again, read_table_style_override_content(o.xml, kWriterScope));
  }
  const TableStyleOverrideContent& stored =
      o.as_read.content && o.as_read.xml == o.xml ? *o.as_read.content : read_again;
  const bool unchanged = type && *type == o.override_type &&
                         same_optional(stored.paragraph_properties, o.paragraph_properties) &&
                         same_optional(stored.table_properties, o.table_properties) &&
                         same_optional(stored.cell_properties, o.cell_properties);
  if (unchanged) {
    w.append_raw(o.xml);
    return Ok{};
  }
  TAVRO_ASSIGN_OR_RETURN(std::string rebuilt, rebuild_override(o));
  w.append_raw(rebuilt);
  return Ok{};
}

// One child of a style to write: a modelled child, an override or a retained child.
struct StyleChild {
  enum class Kind : uint8_t { Scalar, ParagraphProperties, RunProperties, TableProperties, Override, Retained };
  Kind kind;
  uint8_t rank;
  std::optional<uint32_t> position;  // where it stood as read
  size_t index;                      // into kStyleScalars, the overrides or the retained children
};

// The children of a style in writing order. Those read from the part keep the order
// they were read in. Each child added in memory follows the last child placed so far
// whose rank is not above its own (or goes first), taken in rank order, modelled
// before retained at equal rank: for a style built in memory that is the schema order,
// with a kept child after the modelled one of its rank and rank 26 last.
std::vector<StyleChild> style_children_in_order(const CT_Style& s) {
  using Kind = StyleChild::Kind;
  std::vector<StyleChild> all;
  const auto modelled = [&](Kind kind, uint8_t rank, size_t index) {
    all.push_back({kind, rank, s.modelled_positions[rank].index, index});
  };
  for (size_t i = 0; i < detail::kStyleScalars.size(); ++i) {
    const detail::StyleScalar& scalar = detail::kStyleScalars[i];
    const bool present = scalar.text != nullptr     ? (s.*scalar.text).has_value()
                         : scalar.toggle != nullptr ? (s.*scalar.toggle).has_value()
                                                    : s.priority.has_value();
    if (present) modelled(Kind::Scalar, scalar.rank, i);
  }
  if (s.paragraph_properties) modelled(Kind::ParagraphProperties, style_rank::kPPr, 0);
  if (s.run_properties) modelled(Kind::RunProperties, style_rank::kRPr, 0);
  if (s.table_properties) modelled(Kind::TableProperties, style_rank::kTblPr, 0);
  for (size_t i = 0; i < s.table_style_overrides.size(); ++i)
    all.push_back({Kind::Override, style_rank::kTblStylePr, s.table_style_overrides[i].position.index, i});
  for (size_t i = 0; i < s.retained_children.size(); ++i)
    all.push_back({Kind::Retained, s.retained_children[i].rank, s.retained_children[i].position.index, i});

  std::vector<StyleChild> placed, added;
  for (const StyleChild& c : all) (c.position ? placed : added).push_back(c);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const StyleChild& a, const StyleChild& b) { return *a.position < *b.position; });
  std::stable_sort(added.begin(), added.end(),
                   [](const StyleChild& a, const StyleChild& b) { return a.rank < b.rank; });
  for (const StyleChild& c : added) {
    auto at = placed.begin();
    for (auto it = placed.begin(); it != placed.end(); ++it)
      if (it->rank <= c.rank) at = it + 1;
    placed.insert(at, c);
  }
  return placed;
}

Result<void, xml::OxmlError> write_scalar_child(xml::Writer& w, const CT_Style& s, const detail::StyleScalar& scalar) {
  if (scalar.text != nullptr) return write_string_child(w, s, scalar.name, scalar.rank, s.*scalar.text);
  if (scalar.toggle != nullptr) return write_toggle_child(w, s, scalar.name, scalar.rank, s.*scalar.toggle);
  return write_priority_child(w, s);
}

// Kept text while the model still holds what was read from it, else the model.
template <class Properties, class Write>
Result<void, xml::OxmlError> write_kept_or_modelled(xml::Writer& w, const Properties& model,
                                                    const BoxedOptional<Properties>& as_read,
                                                    const KeptText* xml, Write write) {
  if (xml != nullptr && as_read && *as_read == model) {
    w.append_raw(*xml);
    return Ok{};
  }
  return write(model);
}

Result<void, xml::OxmlError> write_style_child(xml::Writer& w, const CT_Style& s, const StyleChild& c) {
  switch (c.kind) {
    case StyleChild::Kind::Scalar:
      return write_scalar_child(w, s, detail::kStyleScalars[c.index]);
    case StyleChild::Kind::ParagraphProperties:
      return write_kept_or_modelled(w, *s.paragraph_properties, s.paragraph_properties_source.as_read,
                                    &s.paragraph_properties_source.xml,
                                    [&](const CT_PPr& p) { return write_paragraph_properties(w, p); });
    case StyleChild::Kind::RunProperties:
      return write_kept_or_modelled(w, *s.run_properties, s.run_properties_source.as_read,
                                    &s.run_properties_source.xml,
                                    [&](const CT_RPr& r) { return write_run_properties(w, r, std::nullopt); });
    case StyleChild::Kind::TableProperties:
      return write_kept_or_modelled(w, *s.table_properties, s.table_properties_as_read,
                                    s.table_properties_xml ? &*s.table_properties_xml : nullptr,
                                    [&](const CT_TblPr& t) -> Result<void, xml::OxmlError> {
                                      write_table_properties(w, t);
                                      return Ok{};
                                    });
    case StyleChild::Kind::Override:
      return write_override(w, s.table_style_overrides[c.index]);
    case StyleChild::Kind::Retained:
      w.append_raw(s.retained_children[c.index].xml);
      return Ok{};
  }
  return Ok{};
}

Result<void, xml::OxmlError> write_style(xml::Writer& w, const CT_Style& s) {
  w.begin_tag("w:style");
  // An attribute the source lacked stays out while the model holds what its absence
  // means; w:default keeps its spelling while it still reads as the model's value.
  if (s.style_type_token || !s.type_absent || s.style_type != ST_StyleType::Paragraph)
    w.attribute("w:type", s.style_type_token ? std::string_view(*s.style_type_token) : st_style_type_token(s.style_type));
  if (!s.style_id_absent || !s.style_id.empty()) w.attribute("w:styleId", s.style_id);
  if (s.default_token && parse_on_off_token(*s.default_token).value_or(false) == s.is_default) {
    w.attribute("w:default", *s.default_token);
  } else if (s.is_default) {
    w.attribute("w:default", "1");
  }
  write_start_tag_attributes(w, s.extra_attributes);
  w.finish_start();
  for (const StyleChild& c : style_children_in_order(s)) TAVRO_TRY(write_style_child(w, s, c));
  w.end("w:style");
  return Ok{};
}

}  // namespace

Result<std::string, xml::OxmlError> write_styles_part(const CT_Styles& styles) {
  std::string out;
  xml::Writer w(out, xml::Indent{' ', 2});
  detail::begin_word_part_root(w, "w:styles");
  write_start_tag_attributes(w, styles.root_attributes);
  w.finish_start();
  size_t written = 0, next_root = 0;
  auto flush_root = [&] {
    while (next_root < styles.root_children.size() && styles.root_children[next_root].position <= written)
      w.append_raw(styles.root_children[next_root++].xml);
  };
  flush_root();
  if (styles.doc_defaults) {
    const CT_DocDefaults& d = *styles.doc_defaults;
    if (d.source && d.source->run_properties == d.run_properties &&
        d.source->paragraph_properties == d.paragraph_properties) {
      w.new_line();
      w.append_raw(d.source->xml);
    } else {
    w.start("w:docDefaults");
    if (d.run_properties) {
      w.start("w:rPrDefault");
      TAVRO_TRY(write_run_properties(w, *d.run_properties, std::nullopt));
      w.end("w:rPrDefault");
    }
    if (d.paragraph_properties) {
      w.start("w:pPrDefault");
      TAVRO_TRY(write_paragraph_properties(w, *d.paragraph_properties));
      w.end("w:pPrDefault");
    }
    w.end("w:docDefaults");
    }
    ++written;
    flush_root();
  }
  for (const CT_Style& s : styles.styles) {
    TAVRO_TRY(write_style(w, s));
    ++written;
    flush_root();
  }
  while (next_root < styles.root_children.size()) w.append_raw(styles.root_children[next_root++].xml);
  w.end("w:styles");
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

}  // namespace tavro::oxml
