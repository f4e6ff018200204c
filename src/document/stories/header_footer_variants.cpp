// Tested by tests/cpp/document/stories/header_footer_variants_test.cpp.
#include "document/stories/header_footer_variants.h"

#include <string>

#include "core/str_cat.h"
#include "document/save/story_relationships.h"
#include "document/stories/stories.h"
#include "opc/package.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/header_footer/header_footer_part.h"
#include "xml/ns_reader.h"

namespace tavro::document {
namespace {

// The part a reference names when it passes every check of a source.
std::optional<std::string> usable_reference(const WordDocument& document, const oxml::HdrFtrRef& ref, bool header) {
  // The checks run from the relationship to the part's bytes, its root element and a full read,
  // and the first that fails yields nullopt. A failure is not an error here: the caller moves on
  // to the section's next reference, or keeps the source of an earlier section.
  std::optional<std::string> part = resolve_header_footer_part(document, ref.rel_id, header);
  if (!part) return std::nullopt;
  const std::optional<std::string_view> bytes = opc::part_data(document.package, *part);
  if (!bytes || !is_header_footer_root(*bytes, header)) return std::nullopt;
  if (!oxml::read_header_footer_part(*bytes)) return std::nullopt;
  return part;
}

}  // namespace

// The pointers lead into the document's body, so they hold only while its items stay unchanged.
// Only top-level paragraphs count; a table item is passed over. Two paragraphs with section
// properties plus the final ones give indices 0, 1 and 2.
std::vector<const oxml::CT_SectPr*> document_sections(const WordDocument& document) {
  std::vector<const oxml::CT_SectPr*> sections;
  const oxml::CT_Body& body = document.body->body;
  for (const oxml::BodyItem& item : body.items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph != nullptr && paragraph->properties && paragraph->properties->sect_pr) {
      sections.push_back(&*paragraph->properties->sect_pr);
    }
  }
  // Without final properties the list ends at the last paragraph that carries some; with neither,
  // it is empty and every requested index is out of range.
  if (body.section_properties) sections.push_back(&*body.section_properties);
  return sections;
}

// A read error, the end of input or any other event before the first element gives false rather
// than an error.
bool is_header_footer_root(std::string_view bytes, bool header) {
  xml::NsReader reader(bytes, xml::ReaderSettings::trimming());
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    switch (ev->kind) {
      case xml::EventKind::Comment:
      case xml::EventKind::Decl:
      case xml::EventKind::Pi: continue;
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        // The name is compared after namespace resolution, so the prefix the part uses does not
        // matter.
        const xml::ResolvedName name = reader.resolve_element(ev->name);
        return name.ns.is(oxml::kWordMainNamespace) && name.local == (header ? "hdr" : "ftr");
      }
      default: return false;
    }
  }
}

Result<std::optional<HeaderFooterVariant>, DocumentError> list_header_footer_variants(const WordDocument& document,
                                                                                    size_t section_index, bool header,
                                                                                    oxml::HdrFtrType page_type) {
  const std::vector<const oxml::CT_SectPr*> sections = document_sections(document);
  if (section_index >= sections.size()) {
    return Err(DocumentError::other(str_cat({"section index ", std::to_string(section_index), " is out of range"})));
  }
  std::optional<std::pair<std::string, size_t>> source;  // relationship id, section
  // A later section overwrites the source. With usable references in sections 0 and 2 only, a
  // request for 1 yields source 0, inherited, and a request for 2 yields source 2, not inherited.
  for (size_t i = 0; i <= section_index; ++i) {
    const std::vector<oxml::HdrFtrRef>& refs = header ? sections[i]->header_refs : sections[i]->footer_refs;
    for (const oxml::HdrFtrRef& ref : refs) {
      if (ref.hdr_ftr_type != page_type || !usable_reference(document, ref, header)) continue;
      source = {ref.rel_id, i};
      break;
    }
  }
  if (!source) return std::optional<HeaderFooterVariant>();
  const std::string_view kind_text = header ? "Header" : "Footer";
  // The walk keeps only the relationship id, so the part name and bytes are looked up again here.
  std::optional<std::string> part = resolve_header_footer_part(document, source->first, header);
  if (!part) {
    return Err(DocumentError::other(
        str_cat({"section story relationship ", source->first, " is not a valid internal ", kind_text})));
  }
  const std::optional<std::string_view> bytes = opc::part_data(document.package, *part);
  if (!bytes) return Err(DocumentError::other(str_cat({"section story part ", *part, " is missing"})));
  const StoryKind kind = header ? StoryKind::Header : StoryKind::Footer;
  TAVRO_ASSIGN_OR_RETURN(std::vector<StoryElement> elements, scan_story_elements(*bytes, kind));
  // The scan also returns table cells and text boxes, so the first element of the requested kind
  // is taken.
  for (const StoryElement& e : elements) {
    if (e.kind != kind) continue;
    return std::optional<HeaderFooterVariant>(HeaderFooterVariant{
        StoryId{kind, *part, e.owner_index, e.fingerprint}, source->second, source->second != section_index});
  }
  return Err(DocumentError::other(str_cat({"section story part ", *part, " has no root"})));
}

}  // namespace tavro::document
