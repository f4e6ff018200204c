// Tested by tests/cpp/pdf/document_writer_test.cpp.
//
// One preparation pass gives every object its number (pages, contents, fonts, images,
// links, graphics states, patterns, outline items, structure, metadata, in that order)
// and fills the registries the pages are written from; then the objects are written
// (catalog, page tree, information and metadata, fonts, images, graphics resources,
// each page's content and page object, links, outline, structure) and the
// cross-reference table closes the file.
#include "pdf/document_writer.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <string_view>

#include "core/parallel_jobs.h"
#include "pdf/detail/font_registry.h"
#include "pdf/detail/graphics_resources.h"
#include "pdf/detail/image_registry.h"
#include "pdf/detail/marked_content.h"
#include "pdf/detail/metadata_writer.h"
#include "pdf/detail/object_writer.h"
#include "pdf/detail/outline_writer.h"
#include "pdf/detail/page_batches.h"
#include "pdf/detail/page_content_pass.h"
#include "pdf/detail/page_walk.h"
#include "pdf/detail/page_writer.h"
#include "pdf/detail/structure_writer.h"

namespace tavro::pdf {
namespace {

constexpr detail::ObjectNumber kCatalog = 1;
constexpr detail::ObjectNumber kFirstFreeNumber = 5;

}  // namespace

std::string write_document_pdf(const PdfInput& input, PageContentCache* cache, unsigned threads) {
  using namespace detail;
  const std::span<const PdfPage> pages = input.pages;
  PageContentPass contents_pass(cache);
  PagesSurvey survey = contents_pass.survey(pages, threads);
  DocumentRegistries registries;
  registries.summaries = std::move(survey.pages);
  const std::span<const PageSummary> summaries = registries.summaries;
  const bool tagged = document_is_tagged(input, summaries);
  const bool claims_conformance =
      tagged && input.language &&
      std::none_of(summaries.begin(), summaries.end(), [](const PageSummary& s) { return s.missing_glyph; });

  ObjectNumber next = kFirstFreeNumber;
  std::vector<ObjectNumber> page_numbers, content_numbers;
  for (size_t i = 0; i < pages.size(); ++i) page_numbers.push_back(next++);
  for (size_t i = 0; i < pages.size(); ++i) content_numbers.push_back(next++);

  registries.fonts = prepare_embedded_fonts(input.fonts, survey.fonts, next);
  registries.images = register_images(pages, summaries, next);
  registries.links = register_link_annotations(summaries, next);
  {
    std::set<uint32_t> alphas;
    for (const PageSummary& page : summaries) alphas.insert(page.alphas.begin(), page.alphas.end());
    assign_alpha_states(alphas, next, registries.graphics);
  }
  register_gradient_patterns(pages, next, registries.graphics, summaries);
  registries.page_patterns.resize(pages.size());
  for (size_t i = 0; i < registries.graphics.patterns.size(); ++i) {
    registries.page_patterns[registries.graphics.patterns[i].page_index].push_back(i);
  }
  std::vector<ObjectNumber> outline_numbers;
  for (size_t i = 0; i < input.outline.size(); ++i) outline_numbers.push_back(next++);
  StructureNumbers structure;
  if (tagged) {
    structure = assign_structure_numbers(*input.structure, summaries, next);
    registries.structure = &*input.structure;
  }
  const ObjectNumber metadata = claims_conformance ? next++ : 0;
  assert(next > 0);

  ObjectWriter w;
  w.begin_object(kCatalog);
  w.begin_dict();
  w.key("Type"); w.name("Catalog");
  w.key("Pages"); w.ref(kPageTree);
  if (!input.outline.empty()) {
    w.key("Outlines"); w.ref(kOutlineRoot);
  }
  if (tagged) {
    w.key("StructTreeRoot"); w.ref(structure.root);
  }
  write_catalog_document_entries(w, tagged, input.language, metadata);
  w.end_dict();
  w.end_object();

  w.begin_object(kPageTree);
  w.begin_dict();
  w.key("Type"); w.name("Pages");
  w.key("Count"); w.integer(static_cast<int64_t>(pages.size()));
  w.key("Kids");
  w.begin_array();
  for (const ObjectNumber n : page_numbers) w.ref(n);
  w.end_array();
  w.end_dict();
  w.end_object();

  const bool has_info = write_information_dictionary(w, input.info, tagged);
  if (metadata != 0) write_xmp_metadata(w, metadata, input.info);
  write_font_objects(w, registries.fonts);
  write_image_objects(w, registries.images);
  write_alpha_states(w, registries.graphics);
  write_gradient_patterns(w, registries.graphics);
  // What follows the pages depends on nothing the pages write: it is written apart, on
  // another thread while the pages are (the structure tree of a long document takes as
  // long as keying all its pages), and joined after the last page.
  ObjectWriter tail{ObjectWriter::Fragment{}};
  const auto write_tail = [&] {
    write_link_annotations(tail, pages, summaries, registries.links);
    write_outline_objects(tail, input.outline, outline_numbers, page_numbers, pages);
    if (tagged) write_structure_tree(tail, *input.structure, structure, page_numbers, threads == 0 ? 0 : 1);
  };
  // The pages' share of the threads: all but the tail's when the caller limits them.
  const unsigned page_threads = threads == 0 ? 0 : std::max(1u, threads - 1);
  const auto write_pages = [&] {
    for (size_t first = 0; first < pages.size(); first += kPagesPerBatch) {
      const size_t count = std::min(kPagesPerBatch, pages.size() - first);
      const std::vector<std::string_view> contents =
          contents_pass.contents(pages, first, count, registries, page_threads);
      for (size_t k = 0; k < count; ++k) {
        const size_t i = first + k;
        write_page_objects(w, pages[i], static_cast<uint32_t>(i), page_numbers[i], content_numbers[i], contents[k],
                           registries);
      }
    }
  };
  run_parallel_jobs(2, threads == 1 ? 1 : 2, [&](size_t job) {
    if (job == 0) {
      write_pages();
    } else {
      write_tail();
    }
  });
  w.append(std::move(tail));
  std::string file = std::move(w).finish(has_info ? std::optional<ObjectNumber>(kInfoObject) : std::nullopt);
  contents_pass.finish();
  return file;
}

}  // namespace tavro::pdf
