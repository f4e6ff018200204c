// Tested by tests/cpp/layout/flow/body_blocks_test.cpp.
#include "layout/flow/body_blocks.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <variant>

#include "layout/flow/detail/list_restart.h"
#include "layout/paragraph/inline_items.h"

namespace tavro::layout {

// Flattens a document body into one list of paragraphs and tables, then answers questions that
// depend on that order. Each block keeps its index path from the body item down through the opened
// content controls. Sections are returned by position in the same list, so it must be in document
// order and stay unchanged while the two are used together. The blocks and sections point into the
// body, which has to outlive them.
bool blocks_have_wrapping_anchor(const std::vector<FlowBodyBlock>& blocks, bool revision_markup) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const FlowBodyBlock& block) {
    return block.paragraph != nullptr && paragraph_has_wrapping_anchor(*block.paragraph, revision_markup);
  });
}

std::vector<FlowBodyBlock> list_body_blocks(const oxml::DocumentBody& body) {
  std::vector<FlowBodyBlock> blocks;
  struct Pending {
    const oxml::ControlContent* item;
    IndexPath path;
  };
  for (std::uint64_t i = 0; i < body.body.items.size(); ++i) {
    const oxml::BodyItem& item = body.body.items[i];
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
      blocks.push_back({p, nullptr, {i}});
    } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
      blocks.push_back({nullptr, t, {i}});
    } else if (const auto* control = oxml::body_item_control(item)) {
      std::vector<Pending> work;
      // Pushed last child first, so the stack pops them in document order: for body item 3 with
      // two children, {3, 1} goes on before {3, 0}, and {3, 0} comes off first.
      for (std::size_t k = control->content.size(); k-- > 0;) work.push_back({&control->content[k], {i, k}});
      while (!work.empty()) {
        Pending next = std::move(work.back());
        work.pop_back();
        if (const auto* inner_p = std::get_if<oxml::CT_P>(next.item)) {
          blocks.push_back({inner_p, nullptr, std::move(next.path)});
        } else if (const auto* inner_t = std::get_if<oxml::CT_Tbl>(next.item)) {
          blocks.push_back({nullptr, inner_t, std::move(next.path)});
        } else if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(next.item)) {
          for (std::size_t k = (*nested)->content.size(); k-- > 0;) {
            // Copied, not moved, because each sibling extends the same parent path. These children
            // land above the control's later siblings and so come out before them.
            IndexPath path = next.path;
            path.push_back(k);
            work.push_back({&(*nested)->content[k], std::move(path)});
          }
        }
      }
    }
  }
  return blocks;
}

std::vector<const oxml::CT_SectPr*> block_sections(const std::vector<FlowBodyBlock>& blocks,
                                                   const oxml::DocumentBody& body) {
  const oxml::CT_SectPr* current = body.body.section_properties ? &*body.body.section_properties : nullptr;
  std::vector<const oxml::CT_SectPr*> sections(blocks.size(), current);
  // Walked backwards because section properties close the section they end: with some on block 1
  // of four, blocks 0 and 1 get them, while 2 and 3 get the body's final ones.
  for (std::size_t i = blocks.size(); i-- > 0;) {
    const oxml::CT_P* p = blocks[i].paragraph;
    if (p != nullptr && p->properties && p->properties->sect_pr) current = &*p->properties->sect_pr;
    sections[i] = current;
  }
  return sections;
}

void restart_lists_after_break(ListCounters& counters, const oxml::CT_Numbering& numbering) {
  if (counters.empty()) return;
  std::unordered_map<std::uint32_t, bool> restarts;  // by numbering instance
  for (const auto& entry : counters) {
    if (!restarts.contains(entry.first.num_id)) {
      restarts[entry.first.num_id] = detail::restarts_after_section_break(numbering, entry.first.num_id);
    }
  }
  // The loop above has entered each num_id present, so this lookup finds a stored answer and adds
  // no default one.
  std::erase_if(counters, [&](const auto& entry) { return restarts[entry.first.num_id]; });
}

}  // namespace tavro::layout
