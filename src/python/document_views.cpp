// Tested by tests/python/test_document_views.py and tests/python/test_stories.py.
//
// Lengths leave the model in twips (signed 32-bit) and reach Python as EMU, 635 per
// twip, exact in 64 bits. The page size, the four margins and the header and footer
// distances are reported as groups: all of a group or none of it.
#include "python/document_views.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "core/units.h"
#include "document/stories/header_footer_variants.h"
#include "document/stories/stories.h"
#include "document/stories/story_hyperlinks.h"
#include "document/stories/story_items.h"
#include "oxml/body/document_part.h"
#include "oxml/section/page_setup.h"
#include "oxml/styles/styles.h"
#include "python/borrow.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/value_classes.h"

namespace tavro::python {
namespace {

// The column spacing of a w:cols without w:space: 720 twips.
constexpr int64_t kDefaultColumnSpacingEmu = 720 * kEmuPerTwip;

// An absent length stays an empty value rather than becoming zero. The twips are widened before
// the multiplication, since a 32-bit product would overflow for large lengths; 1440 twips, one
// inch, gives 914400.
FieldValue emu(const std::optional<oxml::Twips>& twips) {
  return twips ? FieldValue::integer(int64_t{twips->value} * kEmuPerTwip) : FieldValue{};
}

// Both or neither, so that a half-given pair never reads as a size.
bool all_present(std::initializer_list<bool> present) {
  for (bool p : present) {
    if (!p) return false;
  }
  return true;
}

// The record carries no field names, so a value's position alone tells which field of the Section
// class it fills. Adding or moving an entry here means the same change in that class.
std::vector<FieldValue> section_record(const oxml::CT_SectPr& s, uint64_t ordinal, bool is_final) {
  // A width without a height leaves both page fields empty, and one missing margin empties all
  // four. The gutter belongs to no group and is reported whenever it is present.
  bool page = all_present({s.page_width.has_value(), s.page_height.has_value()});
  bool margins = all_present({s.margin_top.has_value(), s.margin_right.has_value(), s.margin_bottom.has_value(),
                              s.margin_left.has_value()});
  bool distances = all_present({s.header_distance.has_value(), s.footer_distance.has_value()});
  // Columns are reported only when they are equal-width and not listed one by one.
  FieldValue column_count;
  FieldValue column_spacing;
  // An unset equal-width attribute counts as true. Without a columns element, or with unequal or
  // individually listed columns, both column fields stay empty.
  if (s.columns && s.columns->equal_width.value_or(true) && s.columns->columns.empty()) {
    column_count = FieldValue::count(s.columns->num.value_or(1));
    // The default applies only when a columns element exists but gives no spacing: 720 twips at
    // 635 EMU each is 457200. An explicit spacing of zero is kept as zero.
    column_spacing = s.columns->space ? emu(s.columns->space) : FieldValue::integer(kDefaultColumnSpacingEmu);
  }
  auto orientation = s.orientation ? FieldValue::text(std::string(oxml::st_page_orientation_token(*s.orientation)))
                                   : FieldValue{};
  auto break_type =
      s.section_type ? FieldValue::text(std::string(oxml::st_section_type_token(*s.section_type))) : FieldValue{};
  // A page number element may be present without a start value; the field then stays empty instead
  // of reading as zero.
  auto start = s.page_number && s.page_number->start ? FieldValue::count(*s.page_number->start) : FieldValue{};
  return {FieldValue::count(ordinal),
          FieldValue::flag(is_final),
          orientation,
          page ? emu(s.page_width) : FieldValue{},
          page ? emu(s.page_height) : FieldValue{},
          margins ? emu(s.margin_top) : FieldValue{},
          margins ? emu(s.margin_right) : FieldValue{},
          margins ? emu(s.margin_bottom) : FieldValue{},
          margins ? emu(s.margin_left) : FieldValue{},
          emu(s.gutter),
          column_count,
          column_spacing,
          start,
          distances ? emu(s.header_distance) : FieldValue{},
          distances ? emu(s.footer_distance) : FieldValue{},
          FieldValue::optional_flag(s.title_pg),
          break_type};
}

const char* style_type_text(oxml::ST_StyleType type) {
  switch (type) {
    case oxml::ST_StyleType::Paragraph: return "paragraph";
    case oxml::ST_StyleType::Character: return "character";
    case oxml::ST_StyleType::Table: return "table";
    case oxml::ST_StyleType::Numbering: return "numbering";
  }
  // Reached only by a value outside the four enumerators above, which then reads as a paragraph
  // style.
  return "paragraph";
}

// Optional flags keep "not stated" apart from a stated false, so a caller can tell an absent
// setting from one switched off. Only the default flag is a plain yes or no. The order of the
// entries must follow the fields of the Style class.
std::vector<FieldValue> style_record(const oxml::CT_Style& s) {
  return {FieldValue::text(s.style_id),
          FieldValue::optional_text(s.name),
          FieldValue::optional_text(s.based_on),
          FieldValue::text(style_type_text(s.style_type)),
          FieldValue::optional_text(s.linked_style),
          FieldValue::optional_text(s.next_style),
          s.priority ? FieldValue::count(*s.priority) : FieldValue{},
          FieldValue::optional_flag(s.auto_redefine),
          FieldValue::optional_flag(s.hidden),
          FieldValue::optional_flag(s.semi_hidden),
          FieldValue::optional_flag(s.unhide_when_used),
          FieldValue::optional_flag(s.quick_format),
          FieldValue::optional_flag(s.locked),
          FieldValue::flag(s.is_default)};
}

const char* story_kind_text(document::StoryKind kind) {
  switch (kind) {
    case document::StoryKind::Body: return "body";
    case document::StoryKind::TableCell: return "table_cell";
    case document::StoryKind::Header: return "header";
    case document::StoryKind::Footer: return "footer";
    case document::StoryKind::Footnote: return "footnote";
    case document::StoryKind::Endnote: return "endnote";
    case document::StoryKind::Comment: return "comment";
    case document::StoryKind::TextBox: return "text_box";
  }
  // Only a value outside the listed kinds gets here. A kind added to the enumeration needs its own
  // case, or its stories would be reported as body.
  return "body";
}

const char* story_item_kind_text(document::StoryItemKind kind) {
  switch (kind) {
    case document::StoryItemKind::Paragraph: return "paragraph";
    case document::StoryItemKind::Table: return "table";
    case document::StoryItemKind::ContentControl: return "content_control";
    case document::StoryItemKind::Field: return "field";
    case document::StoryItemKind::Drawing: return "drawing";
    case document::StoryItemKind::PreservedNode: return "preserved_node";
  }
  // As with story kinds, an unlisted item kind would fall through to this text and pass for a
  // paragraph.
  return "paragraph";
}

// The fields of a Story value.
FieldValue story_value(const document::StoryId& story) {
  // The list is wrapped as one value so that it can sit as a nested field in item, variant and
  // hyperlink records. document_stories unwraps it again, because there the story is the record
  // itself.
  return FieldValue{std::vector<FieldValue>{FieldValue::text(story_kind_text(story.kind)),
                                            FieldValue::text(story.part_name), FieldValue::count(story.owner_index)}};
}

// Turns a document error into a raised Python exception, so that the getters can pass model calls
// straight to TAVRO_ASSIGN_OR_RETURN. The result is taken by value, which lets its content be
// moved out instead of copied.
template <typename T>
PyResult<T> or_raise(Result<T, document::DocumentError> result) {
  if (!result) return map_document_error(result.error());
  return std::move(*result);
}

}  // namespace

// Collects the sections in document order, first those ended by a paragraph and then the body's
// own. With two such paragraphs and body properties the ordinals are 0, 1 and 2, and only 2 is
// final. Only paragraphs standing directly in the body are looked at, not those inside tables.
PyObject* document_sections(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    // The borrow lasts until the lambda returns, which keeps the model unchanged while the
    // pointers collected below are in use.
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    const oxml::CT_Body& body = document_of(self).body->body;
    std::vector<const oxml::CT_SectPr*> sections;
    for (const oxml::BodyItem& item : body.items) {
      const auto* paragraph = std::get_if<oxml::CT_P>(&item);
      if (paragraph != nullptr && paragraph->properties && paragraph->properties->sect_pr) {
        sections.push_back(&*paragraph->properties->sect_pr);
      }
    }
    // The body's own properties describe the text after the last paragraph-held section, so they
    // must be added last; the final flag below relies on that position.
    if (body.section_properties) sections.push_back(&*body.section_properties);
    std::vector<std::vector<FieldValue>> records;
    records.reserve(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
      // When the body has no properties of its own, no section is marked final, not even the last
      // one in the list.
      bool is_final = body.section_properties.has_value() && i + 1 == sections.size();
      records.push_back(section_record(*sections[i], i, is_final));
    }
    return new_value_tuple(ClassId::Section, std::move(records));
  });
}

PyObject* document_styles(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    std::vector<std::vector<FieldValue>> records;
    // Styles keep the order of the styles part, and none is merged or left out.
    for (const oxml::CT_Style& style : document_of(self).styles->styles) records.push_back(style_record(style));
    return new_value_tuple(ClassId::Style, std::move(records));
  });
}

}  // namespace tavro::python

namespace tavro::python {

PyObject* document_stories(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(std::vector<document::StoryId> stories, or_raise(document::list_stories(document_of(self))));
    std::vector<std::vector<FieldValue>> records;
    records.reserve(stories.size());
    // std::get throws if the value holds another alternative. That cannot happen here, since
    // story_value builds a list of fields in every case.
    for (const document::StoryId& story : stories) records.push_back(std::get<std::vector<FieldValue>>(story_value(story).value));
    return new_value_tuple(ClassId::Story, std::move(records));
  });
}

// Each story is listed, located and scanned once, and the texts of its items are read
// in one more walk of it with what that scan found: the cost is linear in the stories,
// where scanning a story again for every item's text would be quadratic, and reading
// each item alone would be quadratic in the nesting of items.
PyObject* document_story_items(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(std::vector<document::ResolvedStory> stories,
                           or_raise(document::locate_stories(document_of(self))));
    std::vector<std::vector<FieldValue>> records;
    for (const document::ResolvedStory& story : stories) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<document::StoryItemRecord> items, or_raise(document::scan_story_items(story)));
      // Items, paths and texts run in parallel: entry n of each list describes the same item, and
      // the loop below indexes all three by the item count.
      std::vector<std::vector<uint64_t>> paths = document::story_item_paths(items);
      TAVRO_ASSIGN_OR_RETURN(std::vector<std::optional<std::string>> texts,
                             or_raise(document::story_item_texts(story.xml(), items)));
      for (size_t n = 0; n < items.size(); ++n) {
        // Each path is moved out once and not read again, while the story value is built anew for
        // every item because each record owns its copy.
        records.push_back({story_value(story.story), FieldValue::text(story_item_kind_text(items[n].kind)),
                           FieldValue{std::move(paths[n])}, FieldValue::optional_text(texts[n])});
      }
    }
    return new_value_tuple(ClassId::StoryItem, std::move(records));
  });
}

// Gives six records per section, the header's default, first and even and then the footer's,
// whether or not a variant exists. The record for section 2, footer, first therefore stands at 2 *
// 6 + 3 + 1 = 16.
PyObject* document_header_footer_variants(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    const document::WordDocument& doc = document_of(self);
    const size_t count = document::document_sections(doc).size();
    // The types and their texts below are parallel arrays read with the same index, so they must
    // keep the same order and length.
    constexpr oxml::HdrFtrType kTypes[] = {oxml::HdrFtrType::Default, oxml::HdrFtrType::First, oxml::HdrFtrType::Even};
    constexpr const char* kTypeTexts[] = {"default", "first", "even"};
    std::vector<std::vector<FieldValue>> records;
    records.reserve(count * 6);
    for (size_t section = 0; section < count; ++section) {
      for (const bool header : {true, false}) {
        for (size_t t = 0; t < 3; ++t) {
          TAVRO_ASSIGN_OR_RETURN(std::optional<document::HeaderFooterVariant> variant,
                                 or_raise(document::list_header_footer_variants(doc, section, header, kTypes[t])));
          // Where no variant applies, the record is still added, with the story and source section
          // empty and the inherited flag false. Otherwise the source section names the section the
          // story comes from.
          records.push_back({FieldValue::count(section), FieldValue::text(header ? "header" : "footer"),
                             FieldValue::text(kTypeTexts[t]), variant ? story_value(variant->story) : FieldValue{},
                             variant ? FieldValue::count(variant->source_section) : FieldValue{},
                             FieldValue::flag(variant && variant->inherited)});
        }
      }
    }
    return new_value_tuple(ClassId::HeaderFooterVariant, std::move(records));
  });
}

// A hyperlink reached through several nested items (a paragraph and the content
// control inside it) is listed once, through the smallest item that holds it.
PyObject* document_hyperlinks(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    const document::WordDocument& doc = document_of(self);
    TAVRO_ASSIGN_OR_RETURN(std::vector<document::ResolvedStory> stories, or_raise(document::locate_stories(doc)));
    // One sighting of a link through one item: the link's byte range identifies the link, and the
    // extent is the length of the item it was seen through, used to prefer the innermost.
    struct Found {
      size_t start;
      size_t end;
      size_t extent;
      std::vector<FieldValue> record;
    };
    std::vector<std::vector<FieldValue>> records;
    for (const document::ResolvedStory& story : stories) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<document::StoryItemRecord> items, or_raise(document::scan_story_items(story)));
      const std::vector<std::vector<uint64_t>> paths = document::story_item_paths(items);
      std::vector<Found> found;
      // Only an item whose bytes hold the name can hold a hyperlink: the others are not
      // read again, so nested items without links cost nothing more than their scan.
      std::vector<size_t> names;
      const std::string_view xml = story.xml();
      // Offsets are gathered in rising order, which the binary search below needs. A match may
      // also come from text or a closing tag; that costs only a scan that finds nothing, since the
      // name is a filter and not proof of a link.
      for (size_t at = xml.find("hyperlink", story.start); at != std::string_view::npos && at < story.end;
           at = xml.find("hyperlink", at + 1)) {
        names.push_back(at);
      }
      for (size_t n = 0; n < items.size(); ++n) {
        // Finds the first name at or after the item's start and skips the item if that name lies
        // at or past its end. With names at 120 and 480, an item from 200 to 400 gets 480 and is
        // skipped.
        const auto name = std::lower_bound(names.begin(), names.end(), items[n].outer_start);
        if (name == names.end() || *name >= items[n].outer_end) continue;
        TAVRO_ASSIGN_OR_RETURN(std::vector<document::HyperlinkRecord> links,
                               or_raise(document::scan_story_hyperlinks(story.xml(), items[n])));
        for (const document::HyperlinkRecord& link : links) {
          TAVRO_ASSIGN_OR_RETURN(document::ResolvedHyperlink resolved,
                                 or_raise(document::resolve_located_hyperlink(doc, story, link)));
          // A link without text reports an empty string, while a missing address, anchor or
          // relationship id stays absent.
          found.push_back({link.start, link.end, items[n].end - items[n].start,
                           {story_value(story.story), FieldValue{paths[n]},
                            FieldValue::text(resolved.text.value_or(std::string())), FieldValue::optional_text(resolved.url),
                            FieldValue::optional_text(resolved.anchor), FieldValue::optional_text(resolved.relationship_id)}});
        }
      }
      // Orders by link start, then by the size of the containing item, so the smallest holder
      // comes first. A link at 300 seen through a paragraph of 500 bytes and a control of 120 is
      // kept with the control's path. Equal sizes keep their scan order.
      std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.start, a.extent) < std::tie(b.start, b.extent);
      });
      // Points into the sorted list, whose size no longer changes, so it stays valid through the
      // loop.
      const Found* kept = nullptr;
      for (Found& f : found) {
        // Sightings of one link share their start and are neighbours after the sort, so comparing
        // with the last one kept is enough. Moving a record out leaves its start and end readable
        // for this test.
        if (kept != nullptr && kept->start == f.start && kept->end == f.end) continue;
        kept = &f;
        records.push_back(std::move(f.record));
      }
    }
    return new_value_tuple(ClassId::Hyperlink, std::move(records));
  });
}

}  // namespace tavro::python
