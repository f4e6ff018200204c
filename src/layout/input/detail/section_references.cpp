// Tested by tests/cpp/layout/input/layout_input_test.cpp.
#include "layout/input/detail/section_references.h"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

namespace tavro::layout::detail {
namespace {

// Lists a body's sections in document order and rewrites their header and footer references so
// that each section itself names what it inherits. One template serves both walks: the const one
// only reads, the mutable one hands out pointers for editing. Inheritance runs forward through
// that list, so its order decides the result. The stories must be loaded before completion,
// because only loaded references are inherited.
template <class Body, class Section>
void collect_sections(Body& body, std::vector<Section*>& out) {
  for (auto& item : body.body.items) {
    auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (!paragraph || !paragraph->properties) continue;
    if constexpr (std::is_const_v<Body>) {
      if (paragraph->properties->sect_pr) out.push_back(&*paragraph->properties->sect_pr);
    } else {
      // Only paragraphs that carry a section are made their own: the others keep
      // sharing their properties with the document.
      const auto& shared = std::as_const(*paragraph).properties;
      if (shared->sect_pr) out.push_back(&*paragraph->properties->sect_pr);
    }
  }
  if (body.body.section_properties) out.push_back(&*body.body.section_properties);
}

// `carried` holds, for each type, the latest loaded reference met so far. If section 1 has default
// rId1, section 2 none and section 3 rId5, then section 2 gains rId1 and a section 4 without one
// gains rId5.
void complete(std::vector<oxml::CT_SectPr*>& sections, bool headers,
              const std::unordered_map<std::string, oxml::CT_HdrFtr>& loaded, bool even_pages) {
  constexpr std::array<oxml::HdrFtrType, 3> kTypes = {oxml::HdrFtrType::Default, oxml::HdrFtrType::First,
                                                      oxml::HdrFtrType::Even};
  std::array<std::optional<oxml::HdrFtrRef>, 3> carried;
  for (oxml::CT_SectPr* section : sections) {
    std::vector<oxml::HdrFtrRef>& refs = headers ? section->header_refs : section->footer_refs;
    for (size_t t = 0; t < kTypes.size(); ++t) {
      // A reference to an unloaded part does not count as the section's own, so an inherited one
      // can be added beside it. Of several loaded ones, the first is carried on.
      auto found = std::find_if(refs.begin(), refs.end(), [&](const oxml::HdrFtrRef& ref) {
        return ref.hdr_ftr_type == kTypes[t] && loaded.contains(ref.rel_id);
      });
      if (found != refs.end()) {
        carried[t] = *found;
      } else if (carried[t]) {
        refs.push_back(*carried[t]);
      } else if (headers && even_pages && kTypes[t] == oxml::HdrFtrType::Even) {
        // The empty reference is not put in `carried`, so each later section gets its own until
        // one brings a loaded even header, which is then inherited instead.
        oxml::HdrFtrRef empty;
        empty.hdr_ftr_type = oxml::HdrFtrType::Even;
        refs.push_back(std::move(empty));
      }
    }
  }
}

}  // namespace

std::vector<const oxml::CT_SectPr*> body_sections(const oxml::DocumentBody& body) {
  std::vector<const oxml::CT_SectPr*> out;
  collect_sections(body, out);
  return out;
}

std::vector<oxml::CT_SectPr*> body_sections_mut(oxml::DocumentBody& body) {
  std::vector<oxml::CT_SectPr*> out;
  collect_sections(body, out);
  return out;
}

std::unordered_set<std::string> referenced_story_ids(const oxml::DocumentBody& body, bool even_pages) {
  std::unordered_set<std::string> ids;
  for (const oxml::CT_SectPr* section : body_sections(body)) {
    for (const auto* refs : {&section->header_refs, &section->footer_refs}) {
      for (const oxml::HdrFtrRef& ref : *refs) {
        if (ref.hdr_ftr_type == oxml::HdrFtrType::Even && !even_pages) continue;
        ids.insert(ref.rel_id);
      }
    }
  }
  return ids;
}

void complete_section_references(oxml::DocumentBody& body,
                                 const std::unordered_map<std::string, oxml::CT_HdrFtr>& headers,
                                 const std::unordered_map<std::string, oxml::CT_HdrFtr>& footers, bool even_pages) {
  std::vector<oxml::CT_SectPr*> sections = body_sections_mut(body);
  // Even references must go before completion, or a loaded one would be carried into later
  // sections.
  if (!even_pages) {
    for (oxml::CT_SectPr* section : sections) {
      for (auto* refs : {&section->header_refs, &section->footer_refs}) {
        std::erase_if(*refs, [](const oxml::HdrFtrRef& ref) { return ref.hdr_ftr_type == oxml::HdrFtrType::Even; });
      }
    }
  }
  complete(sections, true, headers, even_pages);
  complete(sections, false, footers, even_pages);
}

}  // namespace tavro::layout::detail
