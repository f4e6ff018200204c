// Tested by tests/cpp/oxml/properties/tabs_test.cpp.
//
// The loop keeps a stack of Word prefix lists, one per open element inside w:tabs, so
// that only direct w:tab children are read and nesting stays bounded. A direct child
// with content is cut from the input between its start tag and its end tag, so what
// the model does not hold is kept byte for byte.
#include "oxml/properties/tabs.h"

#include <array>
#include <utility>

#include "core/token_table.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/typed_token.h"
#include "oxml/common/measurement.h"
#include "oxml/common/property_reading.h"
#include "oxml/section/section_properties.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

constexpr std::array<std::string_view, 7> kTabJcTokens = {"left", "center", "right", "decimal",
                                                          "bar",  "clear",  "num"};
constexpr std::array<std::string_view, 6> kTabLeaderTokens = {"none",  "dot",      "hyphen",
                                                              "underscore", "heavy", "middleDot"};

std::optional<ST_TabJc> tab_jc_from_token(std::string_view t) {
  if (t == "start") return ST_TabJc::Left;
  if (t == "end") return ST_TabJc::Right;
  if (std::optional<ST_TabJc> v = token_enum<ST_TabJc>(kTabJcTokens, t)) return *v;
  return std::nullopt;
}

std::optional<ST_TabLeader> tab_leader_from_token(std::string_view t) {
  if (std::optional<ST_TabLeader> v = token_enum<ST_TabLeader>(kTabLeaderTokens, t)) return *v;
  return std::nullopt;
}

}  // namespace

std::string_view st_tab_jc_token(ST_TabJc v) { return kTabJcTokens[static_cast<size_t>(v)]; }
std::string_view st_tab_leader_token(ST_TabLeader v) { return kTabLeaderTokens[static_cast<size_t>(v)]; }

Result<CT_TabStop, xml::OxmlError> read_tab_stop(std::string_view tag, const WordPrefixScope& prefixes,
                                                const std::vector<NamespaceBinding>& bindings) {
  CT_TabStop tab;
  tab.val_absent = true;
  tab.pos_absent = true;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_word_attribute(attr.name, "val", prefixes)) {
      tab.val_absent = false;
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      if (std::optional<ST_TabJc> v = tab_jc_from_token(value)) {
        tab.val = *v;
        // "start" and "end" read as Left and Right; their spelling is kept.
        if (value == st_tab_jc_token(*v)) {
          tab.val_token.reset();
        } else {
          tab.val_token = std::move(value);
        }
      } else {
        tab.val_token = std::move(value);  // ignored for layout, kept for writing back
      }
    } else if (is_word_attribute(attr.name, "pos", prefixes)) {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      TAVRO_ASSIGN_OR_RETURN(int32_t pos, read_twips_measure(value, tab.written_pos, 0u));
      tab.pos = Twips{pos};
      tab.pos_absent = false;
    } else if (is_word_attribute(attr.name, "leader", prefixes)) {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      detail::set_typed_or_token(std::move(value), tab_leader_from_token, tab.leader, tab.leader_token);
    }
    return Ok{};
  }));
  TAVRO_ASSIGN_OR_RETURN(tab.extra_attributes,
                         collect_extra_attributes(tag, prefixes, bindings, {"val", "pos", "leader"}));
  return tab;
}

Result<CT_Tabs, xml::OxmlError> read_tab_list(xml::Reader& reader, const WordPrefixScope& prefixes,
                                             const std::vector<NamespaceBinding>& bindings) {
  CT_Tabs tabs;
  std::vector<WordPrefixScope> stack{prefixes};
  // The direct child being read with content: where it starts in the input, and
  // whether it is a modelled w:tab (the last entry of `tabs`).
  size_t child_begin = 0;
  bool child_is_tab = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) break;
    if (ev.is_start()) {
      if (stack.size() > kMaxTabXmlDepth - 1)
        return Err(detail::invalid_value("tab XML depth exceeds " + std::to_string(kMaxTabXmlDepth)));
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, collect_word_namespace_prefixes(ev.content, stack.back()));
      if (stack.size() == 1) {
        child_begin = ev.begin;
        child_is_tab = is_word_qname(ev.name, "tab", child);
        if (child_is_tab) {
          TAVRO_ASSIGN_OR_RETURN(CT_TabStop tab, read_tab_stop(ev.content, child, bindings));
          tab.source_occurrence = tabs.tabs.size();
          tabs.tabs.push_back(std::move(tab));
        }
      }
      stack.push_back(std::move(child));
      continue;
    }
    if (ev.is_empty()) {
      if (stack.size() != 1) continue;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, collect_word_namespace_prefixes(ev.content, stack.back()));
      if (is_word_qname(ev.name, "tab", child)) {
        TAVRO_ASSIGN_OR_RETURN(CT_TabStop tab, read_tab_stop(ev.content, child, bindings));
        tab.source_occurrence = tabs.tabs.size();
        tabs.tabs.push_back(std::move(tab));
      } else {
        TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings));
        tabs.extra_xml.push_back(std::move(fragment));
        tabs.extra_xml_positions.push_back(TabsChildPosition{tabs.tabs.size()});
      }
      continue;
    }
    if (ev.is_end()) {
      if (stack.size() > 1) {
        stack.pop_back();
        if (stack.size() == 1) {
          std::string source(reader.input().substr(child_begin, ev.end - child_begin));
          if (child_is_tab) {
            TAVRO_ASSIGN_OR_RETURN(bool content, fragment_has_child_content(source));
            if (content) {
              TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::complete_fragment(std::move(source), bindings));
              tabs.tabs.back().raw_xml = std::move(fragment);
            }
          } else {
            TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::complete_fragment(std::move(source), bindings));
            tabs.extra_xml.push_back(std::move(fragment));
            tabs.extra_xml_positions.push_back(TabsChildPosition{tabs.tabs.size()});
          }
        }
        continue;
      }
      if (is_word_qname(ev.name, "tabs", stack.back())) break;
      continue;
    }
    // Text, comments and the rest between the children are not kept.
  }
  // Input that ends inside a direct child keeps what was read of it.
  if (stack.size() > 1 && !child_is_tab) {
    std::string source(reader.input().substr(child_begin));
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::complete_fragment(std::move(source), bindings));
    tabs.extra_xml.push_back(std::move(fragment));
    tabs.extra_xml_positions.push_back(TabsChildPosition{tabs.tabs.size()});
  }
  return tabs;
}

}  // namespace tavro::oxml
