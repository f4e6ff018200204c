// Tested by tests/cpp/layout/input/layout_input_test.cpp.
//
// Gathering walks the main part's relationships once, in stored order, so that a later
// relationship with the same key replaces an earlier one. Header and footer parts are
// read only when a section refers to them; the images of those parts are gathered
// under story keys, so a picture in a footer is found just as one in a header.
#include "layout/input/layout_input.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "chart/chart_error.h"
#include "core/parallel_jobs.h"
#include "document/ids/relationship_types.h"
#include "drawing/default_theme.h"
#include "layout/input/embedded_fonts.h"
#include "layout/input/detail/section_references.h"
#include "media/image_format.h"
#include "opc/package.h"
#include "opc/relationship_set.h"

namespace tavro::layout {
namespace {

// Relationship types are compared as whole strings, so a relationship whose type differs from this
// in a single character gives no link target.
constexpr std::string_view kHyperlinkRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::string_view kChartRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";

// The content type of the format the bytes (then the part name) show.
std::string image_content_type(std::string_view bytes, std::string_view part_name) {
  // The span only views the caller's bytes as unsigned ones and copies nothing, so they must stay
  // alive until detection returns.
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return std::string(media::image_format_content_type(media::detect_image_format(data, part_name)));
}

// A relationship without a target mode counts as internal. The comparison is exact, so a mode in
// another spelling or letter case makes it non-internal.
bool is_internal(const opc::Relationship& relationship) {
  return !relationship.target_mode || *relationship.target_mode == "Internal";
}

// Overwrites an existing entry, which is what lets the later of two relationships with the same id
// win; a plain insert or emplace would keep the earlier one.
template <class Map, class Value>
void put(Map& map, const std::string& key, Value value) {
  map.insert_or_assign(key, std::move(value));
}

// Every internal image relationship of `part_name` whose part is present, keyed by
// `key_of(image relationship id)`.
template <class KeyOf>
void gather_images_of_part(const opc::Package& package, const std::string& part_name, KeyOf key_of,
                           std::unordered_map<std::string, LayoutImage>& images) {
  const opc::RelationshipSet* set = opc::part_relationships(package, part_name);
  if (!set) return;
  for (const opc::Relationship& relationship : set->relationships) {
    if (relationship.rel_type != document::kImageRelationshipType || !is_internal(relationship)) continue;
    // Targets are resolved against the part that owns the relationship, so the same relative
    // target may name different parts for a header and for the main part.
    std::string target = opc::resolve_relationship_target(part_name, relationship.target);
    std::optional<SharedBytes> data = opc::shared_part_data(package, target);
    if (!data) continue;
    // The type has to be worked out here, because the next statement moves the bytes out of data.
    std::string content_type = image_content_type(data->view(), target);
    put(images, key_of(relationship.id), LayoutImage{std::move(*data), std::move(content_type)});
  }
}

// Declared ahead of its definition because gather_story calls it for the charts of a header or
// footer.
ChartResource gather_chart(const opc::Package& package, const std::string& source_part,
                           const opc::Relationship& relationship);

// Reads one header or footer in three independent steps: the story, its images and its charts. A
// story that does not parse still has its images and charts gathered. Entries are keyed by the
// relationship id rather than the part name, so two relationships to one part give two separate
// sets. The caller has already checked that the relationship is internal.
void gather_story(const opc::Package& package, const std::string& main_part, const opc::Relationship& relationship,
                  std::unordered_map<std::string, oxml::CT_HdrFtr>& stories,
                  std::unordered_map<std::string, LayoutImage>& images,
                  std::unordered_map<std::string, ChartResource>& charts) {
  std::string part_name = opc::resolve_relationship_target(main_part, relationship.target);
  if (std::optional<std::string_view> bytes = opc::part_data(package, part_name)) {
    if (auto story = oxml::read_header_footer_part(*bytes)) put(stories, relationship.id, std::move(*story));
  }
  gather_images_of_part(
      package, part_name, [&](std::string_view image_id) { return story_image_key(relationship.id, image_id); },
      images);
  // A header's charts are its own part's relationships, keyed like its pictures.
  if (const opc::RelationshipSet* own = opc::part_relationships(package, part_name)) {
    for (const opc::Relationship& r : own->relationships) {
      // There is no internal check here, unlike for images: gather_chart turns a non-internal
      // target into a Failed entry, so the reason is kept under the chart's key.
      if (r.rel_type == kChartRelationshipType)
        put(charts, story_image_key(relationship.id, r.id), gather_chart(package, part_name, r));
    }
  }
}

// Fills notes from one footnotes or endnotes relationship. When several exist, the last one whose
// part is present decides the result; an external or missing one changes nothing.
void gather_notes(const opc::Package& package, const std::string& main_part, const opc::Relationship& relationship,
                  std::optional<oxml::NotesPart>& notes) {
  if (!is_internal(relationship)) return;
  std::string part_name = opc::resolve_relationship_target(main_part, relationship.target);
  std::optional<std::string_view> bytes = opc::part_data(package, part_name);
  if (!bytes) return;
  auto read = oxml::read_notes_part(*bytes);
  if (read) {
    notes = std::move(*read);
  } else {
    // A part that is present but unreadable also clears what an earlier relationship had stored,
    // so old notes do not stand in for it.
    notes.reset();
  }
}

// Checks the target mode, then the part's presence, then its content, and returns the first
// problem as a message. The result is an entry in either case, so a failed chart stored later
// under the same key replaces a loaded one.
ChartResource gather_chart(const opc::Package& package, const std::string& source_part,
                           const opc::Relationship& relationship) {
  if (!is_internal(relationship)) return {ChartResource::Failed{"non-internal target " + relationship.target}};
  std::string part_name = opc::resolve_relationship_target(source_part, relationship.target);
  std::optional<std::string_view> bytes = opc::part_data(package, part_name);
  if (!bytes) return {ChartResource::Failed{"missing target " + part_name}};
  auto chart_space = chart::read_chart_space_part(*bytes);
  if (!chart_space) {
    return {ChartResource::Failed{"malformed target " + part_name + ": " + chart::error_text(chart_space.error())}};
  }
  return {ChartResource::Loaded{std::move(*chart_space)}};
}

// Falls back to a default-constructed theme when the built-in one does not read, so layout_theme
// has a value to return on every path.
drawing::Theme built_in_theme() {
  auto theme = drawing::read_built_in_theme();
  return theme ? std::move(*theme) : drawing::Theme{};
}

// The theme part the main part relates to, read again from its bytes; then the
// document's model; then the built-in theme. The document's model is normally the
// very same part read at open, so it is preferred when it reads: this spares a parse.
drawing::Theme layout_theme(const document::WordDocument& document, const opc::RelationshipSet* set) {
  // The relationships are looked at only when the document has no theme model.
  if (document.theme) return *document.theme;
  if (set) {
    for (const opc::Relationship& relationship : set->relationships) {
      if (relationship.rel_type != document::kThemeRelationshipType || !is_internal(relationship)) continue;
      std::string part_name = opc::resolve_relationship_target(document.main_part_name, relationship.target);
      if (std::optional<std::string_view> bytes = opc::part_data(document.package, part_name)) {
        if (auto theme = drawing::read_theme_part(*bytes)) return std::move(*theme);
      }
      // Only the first internal theme relationship is tried. If its part is missing or unreadable
      // the search still ends, and the built-in theme is used. This differs from the other kinds,
      // where a later relationship replaces an earlier one.
      break;
    }
  }
  return built_in_theme();
}

}  // namespace

std::string story_image_key(std::string_view story_rel_id, std::string_view image_rel_id) {
  std::string key;
  key.reserve(story_rel_id.size() + 1 + image_rel_id.size());
  key.append(story_rel_id);
  // The separator keeps pairs apart: without it the ids "a" and "bc" would give the same key as
  // "ab" and "c". It is pushed as a character because appending it as a C string would add
  // nothing.
  key.push_back('\0');
  key.append(image_rel_id);
  return key;
}

namespace {
// The result points into the map, so it is valid only while that entry exists. The key is copied
// into a string because the maps are keyed and hashed by std::string.
template <class Map>
auto* find_in(const Map& map, std::string_view key) {
  auto it = map.find(std::string(key));
  return it == map.end() ? nullptr : &it->second;
}
// A layout takes its own copy of the body on every run, so after a small edit of a long
// document the copy is a large part of the time on the calling thread; its items are
// independent, so a long body's are copied on several threads, each into its own slot.
oxml::DocumentBody copy_body(const oxml::DocumentBody& source) {
  constexpr std::size_t kItemsPerJob = 256;
  const std::vector<oxml::BodyItem>& items = source.body.items;
  // Bodies of fewer than 4 * 256 = 1024 items are copied whole on the calling thread.
  if (items.size() < 4 * kItemsPerJob) return source;
  oxml::DocumentBody out = body_without_items(source);
  // All slots must exist before the jobs start: each job then assigns to its own elements, and the
  // vector is not resized while threads write to it.
  out.body.items.resize(items.size());
  // Rounds up so that a remainder gets its own job: 1025 items give 1280 / 256 = 5 jobs, and the
  // last one copies only item 1024.
  const std::size_t jobs = (items.size() + kItemsPerJob - 1) / kItemsPerJob;
  // The jobs cover disjoint index ranges, so they need no lock. They hold references to items and
  // out, so all of them must have ended before out is returned.
  run_parallel_jobs(jobs, 0, [&](std::size_t job) {
    const std::size_t end = std::min(items.size(), (job + 1) * kItemsPerJob);
    for (std::size_t i = job * kItemsPerJob; i < end; ++i) out.body.items[i] = items[i];
  });
  return out;
}
}  // namespace

// A field added to DocumentBody must be added here too. Otherwise copy_body would drop it from
// long bodies, while short ones, copied whole, would keep it.
oxml::DocumentBody body_without_items(const oxml::DocumentBody& body) {
  oxml::DocumentBody out;
  out.body.attributes = body.body.attributes;
  out.body.section_properties = body.body.section_properties;
  out.extra_namespaces = body.extra_namespaces;
  out.root_attributes = body.root_attributes;
  out.background = body.background;
  out.extra_xml = body.extra_xml;
  out.after_body_xml = body.after_body_xml;
  return out;
}

const oxml::CT_HdrFtr* LayoutInput::header(std::string_view rel_id) const { return find_in(headers, rel_id); }
const oxml::CT_HdrFtr* LayoutInput::footer(std::string_view rel_id) const { return find_in(footers, rel_id); }
// Takes a bare main-part relationship id or a key made by story_image_key. The bare id of a
// footer's own picture would find an unrelated main-part picture or nothing.
const LayoutImage* LayoutInput::image(std::string_view key) const { return find_in(images, key); }
const std::string* LayoutInput::hyperlink_target(std::string_view rel_id) const {
  return find_in(hyperlink_targets, rel_id);
}

// The order of steps matters: the body is copied first because its sections decide which headers
// and footers are read, and its references are completed only after those are gathered. The
// document must hold a body and styles, since both are dereferenced without a test.
LayoutInput build_layout_input(const document::WordDocument& document) {
  LayoutInput input;
  const opc::Package& package = document.package;
  const std::string& main_part = document.main_part_name;
  // Reduced to a plain pointer, so that absent settings become nullptr and one test covers them
  // below.
  const oxml::CT_Settings* settings = document.settings ? &**document.settings : nullptr;
  const bool even_pages = settings && settings->even_and_odd_headers.value_or(false);
  input.even_and_odd_headers = even_pages;

  input.body = copy_body(*document.body);
  std::unordered_set<std::string> referenced = detail::referenced_story_ids(input.body, even_pages);

  const opc::RelationshipSet* set = opc::part_relationships(package, main_part);
  if (set) {
    for (const opc::Relationship& relationship : set->relationships) {
      const std::string_view type = relationship.rel_type;
      if (type == document::kHeaderRelationshipType || type == document::kFooterRelationshipType) {
        if (!referenced.contains(relationship.id) || !is_internal(relationship)) continue;
        bool header = type == document::kHeaderRelationshipType;
        gather_story(package, main_part, relationship, header ? input.headers : input.footers, input.images,
                     input.charts);
      } else if (type == kHyperlinkRelationshipType) {
        // Only an explicit "External" is kept; a link without a target mode gets no entry. The
        // target is stored unresolved because it does not name a part of the package.
        if (relationship.target_mode && *relationship.target_mode == "External") {
          put(input.hyperlink_targets, relationship.id, relationship.target);
        }
      } else if (type == document::kFootnotesRelationshipType) {
        gather_notes(package, main_part, relationship, input.footnotes);
      } else if (type == document::kEndnotesRelationshipType) {
        gather_notes(package, main_part, relationship, input.endnotes);
      } else if (type == document::kImageRelationshipType) {
        if (!is_internal(relationship)) continue;
        std::string target = opc::resolve_relationship_target(main_part, relationship.target);
        std::optional<SharedBytes> data = opc::shared_part_data(package, target);
        if (!data) continue;
        std::string content_type = image_content_type(data->view(), target);
        // Main-part images share the map with those of headers and footers. The bare id does not
        // clash with a story key, which contains U+0000.
        put(input.images, relationship.id, LayoutImage{std::move(*data), std::move(content_type)});
      } else if (type == kChartRelationshipType) {
        put(input.charts, relationship.id, gather_chart(package, main_part, relationship));
      }
    }
  }

  // Set before the next three lines, which derive the colours and typefaces from the copy held in
  // input.
  input.theme = layout_theme(document, set);
  input.theme_colours = theme_colours_of(input.theme);
  input.major_latin_typeface = input.theme.elements.font_scheme.major_font.latin.typeface;
  input.minor_latin_typeface = input.theme.elements.font_scheme.minor_font.latin.typeface;

  // Works on the copied body, so the document keeps its own references. It needs both story maps
  // filled, hence its place after the relationship walk.
  detail::complete_section_references(input.body, input.headers, input.footers, even_pages);

  if (settings) {
    input.math_properties = settings->math_properties;
    input.auto_hyphenation = settings->auto_hyphenation.value_or(false);
  }
  input.embedded_fonts = gather_embedded_fonts(document);
  input.styles = *document.styles;
  if (document.numbering) input.numbering = **document.numbering;
  input.core_properties = document.core_properties;
  input.colour_map = drawing::kDefaultColourMap;
  return input;
}

}  // namespace tavro::layout
