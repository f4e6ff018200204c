// Tested by tests/cpp/pdf/document_writer_test.cpp.
#include "pdf/detail/page_writer.h"

#include <string>

#include "core/str_cat.h"
#include "pdf/detail/content_writer.h"

namespace tavro::pdf::detail {

// Turns one page into PDF: a content stream in layout coordinates, and a page dictionary listing
// the resources and links. write_page_content makes the bytes, the caller compresses them, and
// write_page_objects wraps the result. Both read the same registries under the same page_index,
// which is also part of the image names.
std::string page_content(const PdfPage& page, uint32_t page_index, const DocumentRegistries& registries) {
  ContentStream out;
  write_page_content(out, page, page_index, registries);
  return std::move(out).take();
}

void write_page_content(ContentStream& out, const PdfPage& page, uint32_t page_index,
                        const DocumentRegistries& registries) {
  out.clear();
  out.op("q");
  // The matrix 1 0 0 -1 0 height sends (x, y) to (x, height - y), since layout y runs down and PDF
  // y runs up. On a page 800 high, y = 100 lands at 700.
  for (const double v : {1.0, 0.0, 0.0, -1.0, 0.0}) out.real(v);
  out.real(page.height);
  out.op("cm");
  PageWriteContext context;
  context.fonts = &registries.fonts;
  context.images = &registries.images;
  context.graphics = &registries.graphics;
  context.structure = registries.structure;
  context.page_index = page_index;
  context.page_height = page.height;
  write_page_items(out, page.page_items(), context, text::Transform{}, std::nullopt);
  out.op("Q");
}

void write_page_objects(ObjectWriter& w, const PdfPage& page, uint32_t page_index, ObjectNumber page_number,
                        ObjectNumber content_number, std::string_view content, const DocumentRegistries& registries) {
  w.stream_object(content_number, content, [&] {
    w.key("Filter");
    w.name("FlateDecode");
  });

  w.begin_object(page_number);
  w.begin_dict();
  w.key("Type"); w.name("Page");
  w.key("Parent"); w.ref(kPageTree);
  w.key("MediaBox");
  w.begin_array();
  w.integer(0);
  w.integer(0);
  w.real(page.width);
  w.real(page.height);
  w.end_array();
  w.key("Contents"); w.ref(content_number);
  if (registries.structure != nullptr) {
    // The page's key in the ParentTree, where write_structure_tree files page i under i.
    w.key("StructParents"); w.integer(page_index);
  }
  w.key("Resources");
  w.begin_dict();
  if (!registries.fonts.refs.empty()) {
    // The dictionary is opened at the first font that find() knows, so no empty one is written.
    // The loop goes over the fonts of the document, not just those of this page.
    bool any = false;
    for (const auto& [id, numbers] : registries.fonts.refs) {
      if (registries.fonts.find(id) == nullptr) continue;
      if (!any) {
        w.key("Font");
        w.begin_dict();
        any = true;
      }
      w.key(str_cat({"F", std::to_string(id)}));
      w.ref(numbers.type0);
    }
    if (any) w.end_dict();
  }
  {
    // The index is ordered by (page, ordinal), so a page's images form one run: for page 3, from
    // (3, 0) up to but not including (4, 0).
    const auto begin = registries.images.index.lower_bound({page_index, 0});
    const auto end = registries.images.index.lower_bound({page_index + 1, 0});
    if (begin != end) {
      w.key("XObject");
      w.begin_dict();
      for (auto it = begin; it != end; ++it) {
        w.key(str_cat({"Im", std::to_string(page_index), "_", std::to_string(it->first.second)}));
        w.ref(registries.images.images[it->second].image);
      }
      w.end_dict();
    }
  }
  // Registries made by hand (tests) may hold no summaries.
  const bool summarized = page_index < registries.summaries.size();
  // Stays empty when a stored summary exists; otherwise it must live as long as the reference
  // below, which then binds to it.
  const PageSummary own = summarized ? PageSummary{} : summarize_page(page.page_items());
  const PageSummary& summary = summarized ? registries.summaries[page_index] : own;
  {
    bool any = false;
    for (const uint32_t bits : summary.alphas) {
      const auto it = registries.graphics.alpha_index.find(bits);
      // An alpha with no registered state has no object to refer to and is left out.
      if (it == registries.graphics.alpha_index.end()) continue;
      if (!any) {
        w.key("ExtGState");
        w.begin_dict();
        any = true;
      }
      const AlphaState& s = registries.graphics.alpha_states[it->second];
      w.key(s.name);
      w.ref(s.object);
    }
    if (any) w.end_dict();
  }
  if (page_index < registries.page_patterns.size() && !registries.page_patterns[page_index].empty()) {
    w.key("Pattern");
    w.begin_dict();
    for (const size_t position : registries.page_patterns[page_index]) {
      const GradientPattern& p = registries.graphics.patterns[position];
      w.key(p.name);
      w.ref(p.pattern);
    }
    w.end_dict();
  }
  w.end_dict();
  // Taken from the summary, in its order; links without a number are dropped, and with none left
  // the page has no Annots key.
  const std::vector<ObjectNumber> annots = collect_link_annotation_refs(summary, page_index, registries.links);
  if (!annots.empty()) {
    w.key("Annots");
    w.begin_array();
    for (const ObjectNumber n : annots) w.ref(n);
    w.end_array();
  }
  w.end_dict();
  w.end_object();
}

}  // namespace tavro::pdf::detail
