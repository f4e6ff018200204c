// Tested by tests/cpp/layout/flow/block_flow_test.cpp.
//
// The pass, in order: the flow list (content controls opened, each block with its
// index path), the section of every block (that of the first paragraph at or after it
// that carries section properties, else the body's final ones), block layout at the
// section's text width, headers, footers and footnotes of each section, pagination
// of the whole flow, then page finishing.
#include "layout/flow/block_flow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <variant>

#include "core/parallel_jobs.h"

#include "document/stories/accepted_text.h"
#include "layout/cache/engine_reuse.h"
#include "layout/fields/field_lookups.h"
#include "layout/fields/page_number_text.h"
#include "layout/flow/body_blocks.h"
#include "layout/flow/detail/compact_lines.h"
#include "layout/flow/heading_detection.h"
#include "layout/flow/image_table.h"
#include "layout/flow/note_placement.h"
#include "layout/flow/page_finishing.h"
#include "layout/flow/paginator.h"
#include "layout/float/anchor_pass.h"
#include "layout/header/section_header_footers.h"
#include "layout/paragraph/inline_items.h"
#include "layout/structure/structure_builder.h"
#include "layout/table/table_layout.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace {

// The most threads that finish pages, and how many pages one job takes.
constexpr unsigned kFinishThreads = 4;
constexpr std::size_t kFinishPagesPerRun = 16;

using document::TextLayoutError;

// The order the body is laid out in; passes that walk it without laying it out share it.
using FlowBlock = FlowBodyBlock;

const oxml::CT_SectPr* own_section(const FlowBlock& block) {
  if (!block.paragraph || !block.paragraph->properties) return nullptr;
  const auto& sect = block.paragraph->properties->sect_pr;
  return sect ? &*sect : nullptr;
}

// The colour of the page background kept beside w:body: the first w:color (else
// color) attribute, read as RRGGBB when it has six characters; "auto" and other
// lengths give no background.
std::optional<text::Color> page_background(const oxml::DocumentBody& body) {
  std::string retained = body.background.value_or("");
  for (const std::string& xml : body.extra_xml) retained += xml;
  if (retained.empty()) return std::nullopt;
  for (std::string_view name : {"w:color=", "color="}) {
    for (std::size_t at = retained.find(name); at != std::string::npos; at = retained.find(name, at + 1)) {
      std::size_t open = at + name.size();
      if (open >= retained.size() || (retained[open] != '"' && retained[open] != '\'')) continue;
      std::size_t close = retained.find(retained[open], open + 1);
      if (close == std::string::npos) return std::nullopt;
      std::string_view value(retained.data() + open + 1, close - open - 1);
      if (value.size() != 6) return std::nullopt;
      return text::color_from_hex(value);
    }
  }
  return std::nullopt;
}

class BlockFlow {
 public:
  BlockFlow(LayoutEngine& engine, const LayoutInput& input, const SourceTable& sources, const LayoutState* seed)
      : engine_(engine),
        input_(input),
        sources_(sources),
        images_(build_image_table(input.images)),
        fields_(build_field_lookups(input)) {
    registry_.fields = &fields_;
    if (seed != nullptr) {
      registry_.list_contexts_by_source_id = seed->list_contexts_by_source_id;
      registry_.list_contexts_by_bookmark = seed->list_contexts_by_bookmark;
      registry_.bookmark_sources = seed->bookmark_sources;
    }
    objects_.image_keys = &images_.keys_by_relationship;
    objects_.empty_image_key = ImageTable::kEmptyKey;
    for (std::size_t i = 0; i < sources.keys.size(); ++i) {
      if (sources.keys[i].story.kind == SourceStoryKind::Body) {
        registry_.body_source_ids.insert(static_cast<SourceId>(i + 1));
      }
    }
  }

  Result<BlockFlowOutput, TextLayoutError> run() {
    stories_ = retained_header_footers(engine_, sources_);
    const std::vector<FlowBlock> blocks = list_body_blocks(input_.body);
    // The logical structure comes first, so that every paragraph laid out below (table
    // cells too) carries its node into the items pagination draws from it.
    // When restart planning will compare the body item by item with the kept one, the
    // items are written as saved beside the structure (both only read the body).
    std::optional<std::vector<std::string>> written;
    {
      std::vector<StructureBlock> structure_blocks;
      structure_blocks.reserve(blocks.size());
      for (const FlowBlock& block : blocks) structure_blocks.push_back({block.paragraph, block.table, block.path});
      const bool ahead = body_plan_writes_body(engine_);
      std::optional<Result<StructureBuild, TextLayoutError>> built;
      run_parallel_jobs(ahead ? 2 : 1, ahead ? 2 : 1, [&](std::size_t job) {
        if (job == 0) {
          built.emplace(build_structure_tree(structure_blocks, input_, sources_));
        } else {
          written = write_restart_body(input_.body.body);
        }
      });
      if (!*built) return Err(std::move(*built).error());
      structure_ = std::move(**built);
      registry_.structure = &structure_.index;
    }
    const oxml::CT_SectPr* final_section =
        input_.body.body.section_properties ? &*input_.body.body.section_properties : nullptr;
    std::vector<const oxml::CT_SectPr*> section_of(blocks.size(), final_section);
    const oxml::CT_SectPr* current = final_section;
    for (std::size_t i = blocks.size(); i-- > 0;) {
      if (const oxml::CT_SectPr* own = own_section(blocks[i])) current = own;
      section_of[i] = current;
    }

    // The run found it over these very blocks (blocks_have_wrapping_anchor) before the pass.
    const bool wrapping_floats = engine_.wrapping_anchors;
    plan_ = plan_body_layout(engine_, input_.body.body, sources_, structure_.index, std::move(written));
    std::vector<FlowItem> items;
    std::vector<double> widths;
    const oxml::CT_SectPr* open = nullptr;
    bool any_section = false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (!any_section || section_of[i] != open) {
        if (any_section) restart_lists_after_section_break();
        open = section_of[i];
        any_section = true;
        TAVRO_ASSIGN_OR_RETURN(FlowSectionStart start, section_start(open));
        widths.push_back(start.geometry.text_width());
        items.push_back(std::move(start));
      }
      const double width = std::max(page_geometry_of(open).text_width(), 0.0);
      const FlowBlock& block = blocks[i];
      if (block.paragraph) {
        if (block.path.size() == 1 && plan_.skips(block.path[0])) {
          // On a kept page only: laid out below if pagination has to reach it after all.
          record_skipped_paragraph(engine_, plan_, block.path[0]);
          register_bookmark_sources(*block.paragraph, body_id_at(sources_, block.path[0]), registry_);
          placeholders_.push_back({items.size(), i, width});
          items.push_back(FlowParagraph{nullptr, true, block.path[0], 0});
          continue;
        }
        TAVRO_ASSIGN_OR_RETURN(FlowParagraph paragraph, body_paragraph(block, width, wrapping_floats));
        items.push_back(std::move(paragraph));
      } else {
        TableReuse reuse = begin_table_reuse(engine_, *block.table, width, block.path, sources_, registry_.structure,
                                             diagnostics_);
        if (reuse.hit) {
          items.push_back(FlowTable{reuse.layout(), true, block.path[0]});
          continue;
        }
        TableContext table_context{input_, objects_, engine_.font_context, registry_, diagnostics_, sources_};
        auto table = layout_table(*block.table, table_context, width, block.path);
        if (!table) return Err(table.error());
        auto shared = std::make_shared<const TableLayout>(std::move(*table));
        finish_table_reuse(engine_, reuse, shared, diagnostics_);
        items.push_back(FlowTable{std::move(shared), true, block.path[0]});
      }
    }
    if (!any_section) {
      TAVRO_ASSIGN_OR_RETURN(FlowSectionStart start, section_start(final_section));
      widths.push_back(start.geometry.text_width());
      items.push_back(std::move(start));
    }

    FootnoteCache notes;
    TAVRO_TRY(layout_notes(widths, notes));

    RestartPagination restarted = paginate_through_restart_cache(
        engine_, input_.body.body, items, notes, images_, sources_, structure_.index, plan_, diagnostics_.empty());
    if (restarted.incomplete) {
      // Pagination did not meet the kept pages where it was expected to: everything is
      // laid out, and pagination runs through the restart cache as for a full layout.
      // The placeholders' bookmarks were recorded in body order already; laid out now,
      // after the rest, they would record them again out of order.
      auto bookmarks = registry_.bookmark_sources;
      for (const Placeholder& placeholder : placeholders_) {
        TAVRO_ASSIGN_OR_RETURN(items[placeholder.item],
                               body_paragraph(blocks[placeholder.block], placeholder.width, wrapping_floats));
      }
      registry_.bookmark_sources = std::move(bookmarks);
      plan_.lazy = false;
      restarted = paginate_through_restart_cache(engine_, input_.body.body, items, notes, images_, sources_,
                                                 structure_.index, plan_, diagnostics_.empty());
    }
    PaginationResult paginated = std::move(restarted.result);
    // Kept pages left packed add no endnote and take no page number: their headers
    // stand in for them until the output is made.
    std::vector<DeferredKeptPage> deferred = std::move(restarted.deferred);
    append_endnote_pages(paginated.pages, notes, last_geometry(items), images_);
    const std::optional<text::Color> background = page_background(input_.body);
    if (background) {
      // Every page changes.
      for (std::size_t i = 0; i < deferred.size(); ++i) {
        if (deferred[i].packed) paginated.pages[i] = std::make_shared<LayoutPageRecord>(expand_page(*deferred[i].packed));
      }
      deferred.clear();
      for (SharedPage& page : paginated.pages) {
        LayoutPageRecord& record = page_make_mut(page);
        record.items.insert(record.items.begin(),
                            text::FilledRect{{0, 0, record.width, record.height}, *background});
      }
    }
    deferred.resize(paginated.pages.size());
    TAVRO_TRY(finish_pages(paginated.pages, deferred));
    std::vector<std::uint64_t> serials = restart_page_serials(restarted.next, paginated.pages.size(), dense_.ids,
                                                              settled_, background.has_value());
    commit_restart_cache(engine_, std::move(restarted.next));
    retain_header_footers(engine_, input_, sources_, stories_);

    engine_.body_fragments.assign(input_.body.body.items.size(), {});
    for (auto& [index, fragment] : paginated.fragments) {
      if (index < engine_.body_fragments.size()) engine_.body_fragments[index].push_back(fragment);
    }
    engine_.text_pairs = fields_.bookmarks.texts_made();
    engine_.list_contexts = registry_.list_contexts_by_source_id;
    for (const auto& [id, context] : registry_.list_contexts_by_source_id) {
      engine_.source_records[id].list_context = context;
    }

    BlockFlowOutput output;
    output.pages.reserve(paginated.pages.size());
    std::shared_ptr<const DenseFontMap> dense;
    for (std::size_t i = 0; i < paginated.pages.size(); ++i) {
      if (!deferred[i].packed) {
        output.pages.emplace_back(std::move(paginated.pages[i]));
        continue;
      }
      if (!dense) dense = std::make_shared<const DenseFontMap>(dense_);
      output.pages.emplace_back(*paginated.pages[i],
                                std::make_shared<const DeferredCompactPage>(std::move(deferred[i].packed), dense));
    }
    output.page_serials = std::move(serials);
    output.heading_outline = std::move(paginated.outline);
    output.fonts = std::move(fonts_);
    output.diagnostics = std::move(diagnostics_);
    output.structure_tree = std::move(structure_.tree);
    output.state.list_contexts_by_source_id = std::move(registry_.list_contexts_by_source_id);
    output.state.list_contexts_by_bookmark = std::move(registry_.list_contexts_by_bookmark);
    output.state.bookmark_sources = std::move(registry_.bookmark_sources);
    if (input_.core_properties) output.metadata = metadata_of(*input_.core_properties);
    return output;
  }

 private:
  static DocumentMetadata metadata_of(const oxml::CoreProperties& core);

  // A body paragraph laid out at `width`, or taken from the paragraph reuse cache.
  Result<FlowParagraph, TextLayoutError> body_paragraph(const FlowBlock& block, double width, bool wrapping_floats) {
    SourceId id = block.path.size() == 1 ? body_id_at(sources_, block.path[0])
                                         : lookup_source_id(sources_, SourceStory::body(), block.path);
    ParagraphReuse reuse =
        begin_paragraph_reuse(engine_, *block.paragraph, width, id, registry_.structure, diagnostics_);
    if (reuse.hit) {
      if (block.path.size() == 1) note_paragraph_fonts(plan_, block.path[0], reuse);
      return FlowParagraph{reuse.layout(), true, block.path[0], reuse.hit->direction};
    }
    std::uint8_t direction = 0;
    auto laid = layout_paragraph(*block.paragraph, input_, objects_, engine_.font_context, registry_, diagnostics_,
                                 width, id, nullptr, &direction, text::LinePieces::Joined);
    if (!laid) return Err(laid.error());
    // The items the lines were broken from are for breaking them again around
    // floating objects: without any that wrap they would only double what a long
    // document holds until it is paginated.
    if (!wrapping_floats) laid->line_settings = Box<ParagraphLineInput>();
    detail::compact_lines(laid->lines);
    if (std::optional<std::uint32_t> level = heading_level_of(*block.paragraph, input_.styles)) {
      laid->outline = ParagraphOutline{document::accepted_paragraph_text(*block.paragraph), *level};
    }
    auto shared = std::make_shared<const LaidOutParagraph>(std::move(*laid));
    finish_paragraph_reuse(engine_, reuse, shared, direction, diagnostics_);
    if (block.path.size() == 1) note_paragraph_fonts(plan_, block.path[0], reuse);
    return FlowParagraph{std::move(shared), true, block.path[0], direction};
  }

  // A body paragraph left unlaid-out by a lazy pass: its flow item, its block, its width.
  struct Placeholder {
    std::size_t item = 0;
    std::size_t block = 0;
    double width = 0;
  };
  RestartLayoutPlan plan_;
  std::vector<Placeholder> placeholders_;

  static PageGeometry last_geometry(const std::vector<FlowItem>& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (const auto* section = std::get_if<FlowSectionStart>(&*it)) return section->geometry;
    }
    return PageGeometry{};
  }

  // Lists whose abstract numbering asks for it (the Word 2012 attribute
  // restartNumberingAfterBreak, its prefix bound to that namespace) start again after a
  // section break: their counters are forgotten.
  void restart_lists_after_section_break() {
    if (input_.numbering) restart_lists_after_break(registry_.list_counters, *input_.numbering);
  }

  Result<FlowSectionStart, TextLayoutError> section_start(const oxml::CT_SectPr* section) {
    FlowSectionStart start;
    start.geometry = page_geometry_of(section);
    start.start = section_start_of(section);
    start.page_number_start = page_number_start_of(section);
    start.page_number_format = page_number_format_of(section);
    start.title_page = title_page_of(section);
    detail::BlockContext context{input_, objects_, engine_.font_context, registry_, diagnostics_, sources_};
    TAVRO_ASSIGN_OR_RETURN(start.header_footer,
                           lay_out_section_headers_footers(section, start.geometry, input_.even_and_odd_headers,
                                                           stories_, context, images_));
    return start;
  }

  // Every normal footnote and endnote, once for each distinct text width of the sections.
  Result<void, TextLayoutError> layout_notes(std::vector<double> widths, FootnoteCache& notes) {
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    for (bool endnote : {false, true}) {
      const std::optional<oxml::NotesPart>& part = endnote ? input_.endnotes : input_.footnotes;
      if (!part) continue;
      TAVRO_TRY(layout_notes_of(*part, endnote, widths, notes));
    }
    return {};
  }

  Result<void, TextLayoutError> layout_notes_of(const oxml::NotesPart& part, bool endnote,
                                                const std::vector<double>& widths, FootnoteCache& notes) {
    for (const oxml::Note& note : part.notes) {
      if (note.note_type == oxml::NoteType::ContinuationSeparator) notes.full_width_continuation_separator = true;
    }
    // Every width starts from the same list counters, so a numbered note paragraph
    // reads alike at each; the last width's counting is what the run keeps.
    const ListCounters before = registry_.list_counters;
    bool first_width = true;
    for (double width : widths) {
      if (!first_width) registry_.list_counters = before;
      first_width = false;
      // Note text stands kNoteIndent in from the left margin and ends at the right one.
      const double w = std::isnan(width) ? 1.0 : std::max(width - kNoteIndent, 1.0);
      for (const oxml::Note& note : part.notes) {
        if (note.note_type != oxml::NoteType::Normal) continue;
        const auto id = static_cast<std::uint32_t>(note.id);
        // The first normal note of an id stands for every note of that id.
        if (notes.find(id, endnote, width)) continue;
        SourceStory source{endnote ? SourceStoryKind::Endnote : SourceStoryKind::Footnote, {}, id};
        LaidOutNote laid_note;
        for (std::uint64_t t = 0; t < note.paragraphs.size(); ++t) {
          auto laid = layout_paragraph(note.paragraphs[t], input_, objects_, engine_.font_context, registry_,
                                       diagnostics_, w, lookup_source_id(sources_, source, {t}), nullptr, nullptr);
          if (!laid) return Err(laid.error());
          auto shared = std::make_shared<const LaidOutParagraph>(std::move(*laid));
          for (std::size_t k = 0; k < shared->lines.size(); ++k) {
            double height = shared->lines[k].height + (k == 0 ? shared->extra_height : 0);
            laid_note.lines.push_back({shared, k, height, k == 0});
          }
        }
        TAVRO_ASSIGN_OR_RETURN(laid_note.mark, make_note_mark(engine_.font_context, note.id));
        notes.notes.emplace(FootnoteCache::key(id, endnote, width), std::move(laid_note));
      }
    }
    return {};
  }

  static PageNumberLabel label_of(const LayoutPageRecord& page) {
    return {page.displayed_page_number, page.page_number_format};
  }

  // Pages made after pagination (the endnotes') number on in their predecessor's form.
  static void label_pages_after_pagination(std::vector<SharedPage>& pages) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!pages[i]->displayed_page_text.empty()) continue;
      LayoutPageRecord& record = page_make_mut(pages[i]);
      if (i > 0) record.page_number_format = pages[i - 1]->page_number_format;
      record.displayed_page_text = page_label_text(label_of(record));
    }
  }

  // Runs `job(i)` for every page, pages in runs on several threads; each job touches
  // its own page and its own entries only.
  static void for_each_page(std::size_t count, const std::function<void(std::size_t)>& job) {
    const std::size_t runs = (count + kFinishPagesPerRun - 1) / kFinishPagesPerRun;
    run_parallel_jobs(runs, runs < 2 ? 1 : std::min(usable_cpus(), kFinishThreads), [&](std::size_t run) {
      const std::size_t end = std::min(count, (run + 1) * kFinishPagesPerRun);
      for (std::size_t i = run * kFinishPagesPerRun; i < end; ++i) job(i);
    });
  }

  // Page numbers, then the fonts numbered densely by first use on the pages, then
  // every item grouped. Every step but the filling of page numbers (which shapes) and
  // the joins in page order reads or changes one page at a time, so a long document's
  // pages are finished on several threads.
  // A page with a `deferred` form is its header alone: it is plain (restart_cache.h),
  // so only its fonts count here, and the rest of its finishing is left to the form.
  Result<void, TextLayoutError> finish_pages(std::vector<SharedPage>& pages,
                                             const std::vector<DeferredKeptPage>& deferred) {
    const std::uint64_t total = pages.size();
    // A page that gets its label here, or its page numbers filled, is finished by more
    // than its fonts' dense ids.
    settled_.assign(pages.size(), 1);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (pages[i]->displayed_page_text.empty()) settled_[i] = 0;
    }
    label_pages_after_pagination(pages);
    // A reference shows the number the target's page shows, restarts and form included;
    // a later page's target replaces an earlier one's.
    std::vector<PageLabelTargets> page_targets(pages.size());
    for_each_page(pages.size(), [&](std::size_t i) {
      collect_page_reference_targets(pages[i]->items, label_of(*pages[i]), page_targets[i]);
    });
    PageLabelTargets targets;
    for (PageLabelTargets& on_page : page_targets) {
      for (auto& [key, label] : on_page) targets.insert_or_assign(key, std::move(label));
    }
    page_targets = {};
    std::vector<std::vector<std::uint64_t>> page_unresolved(pages.size());
    std::vector<std::uint8_t> dynamic(pages.size(), 0);
    for_each_page(pages.size(), [&](std::size_t i) {
      collect_unresolved_page_references(pages[i]->items, targets, page_unresolved[i]);
      dynamic[i] = items_have_dynamic_number(pages[i]->items) ? 1 : 0;
    });
    std::vector<std::uint64_t> unresolved;
    for (const std::vector<std::uint64_t>& on_page : page_unresolved) {
      unresolved.insert(unresolved.end(), on_page.begin(), on_page.end());
    }
    page_unresolved = {};
    std::sort(unresolved.begin(), unresolved.end());
    unresolved.erase(std::unique(unresolved.begin(), unresolved.end()), unresolved.end());
    for (std::uint64_t id : unresolved) {
      std::string message = "PAGEREF target ";
      if (id < fields_.targets.names.size()) {
        message += fields_.targets.names[id];
      } else {
        message += '#';
        message += std::to_string(id);
      }
      message += ": did not reach pagination, unresolved placeholder retained";
      diagnostics_.push_back(std::move(message));
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!dynamic[i]) continue;
      settled_[i] = 0;
      LayoutPageRecord& record = page_make_mut(pages[i]);
      fill_page_number_items(record.items, label_of(record), total, targets, engine_.font_context);
    }
    // The fonts in first-use order over the pages in order: each page's own in its
    // first-use order, joined.
    std::vector<std::vector<text::FontId>> page_fonts(pages.size());
    for_each_page(pages.size(), [&](std::size_t i) {
      if (deferred[i].packed) {
        page_fonts[i] = deferred[i].fonts;
      } else {
        collect_page_font_ids(pages[i]->items, page_fonts[i]);
      }
    });
    DenseFontMap& dense = dense_;
    dense = {};
    for (const std::vector<text::FontId>& on_page : page_fonts) {
      for (const text::FontId id : on_page) {
        if (dense.ids.emplace(id, static_cast<std::uint32_t>(dense.order.size())).second) dense.order.push_back(id);
      }
    }
    page_fonts = {};
    engine_.font_context.record_font_usage(dense.order);
    fonts_.clear();
    for (text::FontId old_id : dense.order) {
      auto handle = engine_.font_context.loaded_font_handle(old_id);
      if (!handle) return Err(handle.error());
      handle->id = static_cast<text::FontId>(fonts_.size());
      fonts_.push_back(std::move(*handle));
    }
    for_each_page(pages.size(), [&](std::size_t i) {
      if (deferred[i].packed) return;
      LayoutPageRecord& record = page_make_mut(pages[i]);
      (void)remap_item_font_ids(record.items, dense);
      wrap_items_in_groups(record.items);
    });
    return {};
  }

  LayoutEngine& engine_;
  const LayoutInput& input_;
  const SourceTable& sources_;
  ImageTable images_;
  FieldLookups fields_;  // the registry points here
  ObjectLookup objects_;
  ParagraphLayoutRegistry registry_;
  StructureBuild structure_;
  std::vector<std::string> diagnostics_;
  std::vector<text::LayoutFont> fonts_;
  DenseFontMap dense_;                 // of the finished pages
  std::vector<std::uint8_t> settled_;  // per finished page: finished by its fonts' dense ids alone
  HeaderFooterMemo stories_;
};

DocumentMetadata BlockFlow::metadata_of(const oxml::CoreProperties& core) {
  DocumentMetadata metadata;
  metadata.title = core.title;
  metadata.author = core.creator;
  metadata.subject = core.subject;
  metadata.keywords = core.keywords;
  return metadata;
}

}  // namespace

Result<BlockFlowOutput, TextLayoutError> layout_block_flow(LayoutEngine& engine, const LayoutInput& input,
                                                           const SourceTable& sources, const LayoutState* seed) {
  return BlockFlow(engine, input, sources, seed).run();
}

}  // namespace tavro::layout
