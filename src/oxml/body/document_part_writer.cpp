// Tested by tests/cpp/oxml/body/document_part_writer_test.cpp.
#include "oxml/body/document_part_writer.h"

#include <algorithm>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "core/overloaded.h"
#include "core/parallel_jobs.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/section/page_setup.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/content_control/content_control_writer.h"
#include "oxml/section/section_properties.h"
#include "oxml/section/section_properties_writer.h"
#include "oxml/table/table_writer.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/common/detail/oxml_errors.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// A long body is written in pieces on several threads from this many blocks on: below
// that a body takes well under a millisecond, less than handing pieces to the pool is
// worth. It is cut into a few pieces per thread: enough that a thread that drew long
// tables does not hold up the others, few enough that each piece's own buffer (copied
// once more when the pieces are joined) stays a small part of its bytes; pieces of a
// few dozen blocks cost more in those buffers than the threads gained.
constexpr size_t kParallelItems = 512;
constexpr size_t kPiecesPerThread = 4;

Result<void, xml::OxmlError> write_body_items(xml::Writer& writer, std::span<const BodyItem> items) {
  for (const BodyItem& item : items) {
    // One overload per alternative and no catch-all: a new kind of body item fails to
    // compile here rather than being dropped on save.
    TAVRO_TRY(std::visit(Overloaded{
                             [&](const CT_P& p) { return write_paragraph(writer, p, std::nullopt); },
                             [&](const CT_Tbl& t) { return write_table(writer, t); },
                             [&](const Box<CT_Sdt>& sdt) { return write_content_control(writer, *sdt); },
                             [&](const RawXml& raw) -> Result<void, xml::OxmlError> {
                               writer.append_raw(raw.xml);
                               return Ok{};
                             },
                         },
                         item));
  }
  return Ok{};
}

// The blocks written in pieces on up to `threads` threads, each piece from the position
// the writer has now, then joined in order. A block leaves the writer where it found it
// (balanced, a line break due), so every piece normally starts where the one before it
// ended; one that does not is written again from there, and so is one whose piece
// failed, so the bytes, and the error, are those of writing the blocks in turn.
Result<void, xml::OxmlError> write_body_items_in_pieces(xml::Writer& writer, std::span<const BodyItem> items,
                                                        unsigned threads) {
  const size_t pieces = std::min<size_t>(items.size(), kPiecesPerThread * (threads == 0 ? usable_cpus() : threads));
  const size_t per_piece = (items.size() + pieces - 1) / pieces;
  const auto piece_items = [&](size_t i) {
    const size_t first = std::min(items.size(), i * per_piece);
    return items.subspan(first, std::min(per_piece, items.size() - first));
  };
  const xml::WriterPosition from = writer.position();
  std::vector<std::unique_ptr<xml::Writer>> written(pieces);
  std::unique_ptr<bool[]> wrote(new bool[pieces]());  // not vector<bool>: each job sets its own
  run_parallel_jobs(pieces, threads, [&](size_t i) {
    written[i] = std::make_unique<xml::Writer>(writer.indent(), from);
    wrote[i] = write_body_items(*written[i], piece_items(i)).ok();
  });
  // Room for what follows the blocks too (the section properties and the closing tags):
  // a reservation that the last of them overflows would move the whole body once more,
  // into a buffer twice its size that the memory system has to hand out afresh.
  constexpr size_t kRoomAfter = size_t{64} << 10;
  size_t bytes = kRoomAfter;
  for (size_t i = 0; i < pieces; ++i) bytes += written[i]->size();
  writer.reserve(bytes);
  for (size_t i = 0; i < pieces; ++i) {
    if (!wrote[i] || writer.position() != from) {
      written[i].reset();
      TAVRO_TRY(write_body_items(writer, piece_items(i)));
      continue;
    }
    writer.append_written(*written[i]);
    written[i].reset();
  }
  return Ok{};
}

}  // namespace

Result<void, xml::OxmlError> write_body_element(xml::Writer& writer, const CT_Body& body, unsigned threads) {
  writer.begin_tag("w:body");
  write_start_tag_attributes(writer, body.attributes);
  writer.finish_start();
  if (threads != 1 && body.items.size() >= kParallelItems) {
    TAVRO_TRY(write_body_items_in_pieces(writer, body.items, threads));
  } else {
    TAVRO_TRY(write_body_items(writer, body.items));
  }
  if (body.section_properties) TAVRO_TRY(write_section_properties(writer, *body.section_properties));
  writer.end("w:body");
  return Ok{};
}

Result<std::string, xml::OxmlError> write_document_part(const DocumentBody& document, unsigned threads) {
  xml::Writer writer(xml::Indent{' ', 2});
  detail::begin_word_part_root(writer, "w:document");
  writer.attribute("xmlns:mc", kMarkupCompatibilityNamespace);
  const bool has_wp = std::any_of(document.extra_namespaces.begin(), document.extra_namespaces.end(),
                                  [](const auto& d) { return d.first == "xmlns:wp"; });
  if (!has_wp) writer.attribute("xmlns:wp", kWordprocessingDrawingNamespace);
  writer.attributes(document.extra_namespaces);
  // An attribute whose prefix the written root does not bind (a model built so, or a
  // source that never declared it) would make the part unreadable: it is left out.
  const auto declared = [&](std::string_view prefix) {
    if (prefix.empty() || prefix == "xml" || prefix == "w" || prefix == "r" || prefix == "mc" || prefix == "wp")
      return true;
    return std::any_of(document.extra_namespaces.begin(), document.extra_namespaces.end(), [&](const auto& d) {
      return std::string_view(d.first).substr(0, 6) == "xmlns:" && std::string_view(d.first).substr(6) == prefix;
    });
  };
  for (const auto& [name, value] : document.root_attributes)
    if (declared(xml::name_prefix(name))) writer.attribute(name, value);
  writer.finish_start();
  if (document.background) writer.append_raw(*document.background);
  for (const std::string& x : document.extra_xml) writer.append_raw(x);
  TAVRO_TRY(write_body_element(writer, document.body, threads));
  for (const std::string& x : document.after_body_xml) writer.append_raw(x);
  writer.end("w:document");
  TAVRO_TRY(detail::refuse_forbidden_character(writer));
  return writer.take();
}

}  // namespace tavro::oxml
