// Tested by tests/cpp/document/compare/relationship_carry_over_test.cpp.
#include "document/compare/relationship_carry_over.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/detail/story_attribute_scan.h"
#include "document/compare/item_marks.h"
#include "document/compare/revision_markup.h"
#include "document/model/model_fingerprints.h"
#include "opc/content_types.h"
#include "opc/relationship_set.h"
#include "oxml/common/namespaces.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::document {

namespace {

// Makes relationship ids from an edited package usable in a base package.
// carry_edited_relationships matches relationships by what they point to, adds to the base what it
// can carry, and returns the map from old to new ids. carry_story_part brings over a whole header
// or footer: it runs its refusals first, then uses that map to rename the ids in the part's text
// before storing it. Both write straight into the base package, so an error part way leaves
// earlier additions in place. describe_relationship_references changes neither package and
// replaces ids by descriptions of their targets.
constexpr std::string_view kCarryImageTypeSuffix = "/relationships/image";

bool carry_is_external(const opc::Relationship& r) { return r.target_mode && *r.target_mode != "Internal"; }

// Only the end of the type is compared, so the transitional and the strict form of the image
// relationship type both count. The length test comes first because the subtraction after it would
// wrap around for a shorter type.
bool carry_is_picture(const opc::Relationship& r) {
  return r.rel_type.size() >= kCarryImageTypeSuffix.size() &&
         r.rel_type.compare(r.rel_type.size() - kCarryImageTypeSuffix.size(), kCarryImageTypeSuffix.size(), kCarryImageTypeSuffix) ==
             0;
}

// Gives the directory without its closing slash. For a part at the package root such as "/a.xml"
// it is empty, which makes carry_target_from keep the absolute name.
std::string_view carry_directory_of(std::string_view part_name) {
  const size_t slash = part_name.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : part_name.substr(0, slash);
}

// The target text that designates `part_name` from `source`: relative within the
// source's directory and below, absolute otherwise.
std::string carry_target_from(std::string_view source, std::string_view part_name) {
  const std::string_view dir = carry_directory_of(source);
  // The character after the directory must be a slash, or "/wordy/a.png" would pass as lying below
  // "/word". From "/word/document.xml", "/word/media/a.png" becomes "media/a.png" and
  // "/other/a.png" stays as it is.
  if (!dir.empty() && part_name.size() > dir.size() + 1 && part_name.substr(0, dir.size()) == dir &&
      part_name[dir.size()] == '/') {
    return std::string(part_name.substr(dir.size() + 1));
  }
  return std::string(part_name);
}

// "{stem}_{n}{.ext}" next to `name` for the first n the package does not hold.
std::string carry_fresh_part_name(const opc::Package& package, std::string_view name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a directory name: "/a.b/pic" has no extension, and its
  // first candidate is "/a.b/pic_1".
  const bool has_ext = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  const std::string_view stem = has_ext ? name.substr(0, dot) : name;
  const std::string_view ext = has_ext ? name.substr(dot) : std::string_view{};
  // The suffix is added even when the base does not hold the plain name: "/word/media/image1.png"
  // is tried as "/word/media/image1_1.png", then as "/word/media/image1_2.png".
  for (size_t n = 1;; ++n) {
    std::string candidate = str_cat({stem, "_", std::to_string(n), ext});
    if (!opc::part_data(package, candidate)) return candidate;
  }
}

std::optional<std::string> carry_content_type_of(const opc::Package& package, std::string_view part_name) {
  auto entry = opc::find_part_content_type(package.content_types, part_name);
  if (!entry) return std::nullopt;
  return std::string(entry->content_type);
}

std::string carry_hex_digest(std::string_view bytes) {
  const ContentDigest d = digest_bytes(bytes);
  // Two 64-bit halves of 16 digits each and the terminator take 33 characters. The zero padding
  // keeps the digest at a fixed length, so the two halves cannot run together ambiguously.
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(d.high),
                static_cast<unsigned long long>(d.low));
  return text;
}

// Story parts are named: their content is compared as stories of their own. Pictures
// are their content, wherever the package keeps them.
std::string carry_describe_target(const opc::Package& package, std::string_view source, const opc::Relationship& r) {
  std::string described = r.rel_type + "|";
  if (carry_is_external(r)) return described + "external|" + r.target;
  const std::string target = opc::resolve_relationship_target(source, r.target);
  const std::optional<std::string_view> bytes = opc::part_data(package, target);
  // A picture whose part is missing has no bytes to digest and is described by its part name, like
  // any other internal target.
  if (!bytes || !carry_is_picture(r)) return described + "part|" + target;
  return described + "content|" + carry_content_type_of(package, target).value_or("") + "|" + carry_hex_digest(*bytes);
}

}  // namespace

Result<RelationshipRemap, DocumentError> carry_edited_relationships(opc::Package& base, std::string_view base_source,
                                                                    const opc::Package& edited,
                                                                    std::string_view edited_source) {
  RelationshipRemap remap;
  const opc::RelationshipSet* edited_set = opc::part_relationships(edited, edited_source);
  if (edited_set == nullptr) return remap;
  // Copied, since carrying over appends to the base set while it is searched.
  const std::vector<opc::Relationship> edited_list = edited_set->relationships;
  for (const opc::Relationship& r : edited_list) {
    // Looked up again in each round, because an earlier round may have created the set or appended
    // to it. Additions thus become candidates too: when two edited ids point to the same new
    // picture, the first carries it over and the second matches that copy.
    const opc::RelationshipSet* base_set = opc::part_relationships(base, base_source);
    const std::string edited_target = carry_is_external(r) ? r.target : opc::resolve_relationship_target(edited_source, r.target);
    const std::optional<std::string_view> edited_bytes =
        carry_is_external(r) ? std::nullopt : opc::part_data(edited, edited_target);
    std::optional<std::string> match;
    if (base_set != nullptr) {
      for (const opc::Relationship& b : base_set->relationships) {
        if (b.rel_type != r.rel_type || carry_is_external(b) != carry_is_external(r)) continue;
        if (carry_is_external(r)) {
          if (b.target == r.target) match = b.id;
        } else {
          const std::string base_target = opc::resolve_relationship_target(base_source, b.target);
          if (carry_is_picture(r)) {
            const std::optional<std::string_view> base_bytes = opc::part_data(base, base_target);
            // Pictures match by bytes alone. The same image under another name is reused, while a
            // different image under the same name is not taken for a match.
            if (edited_bytes && base_bytes && *base_bytes == *edited_bytes) match = b.id;
          } else if (base_target == edited_target) {
            match = b.id;
          }
        }
        // The first match in the order of the base set wins, so duplicates in the base do not
        // affect the result.
        if (match) break;
      }
    }
    if (match) {
      remap.emplace(r.id, std::move(*match));
      continue;
    }
    if (carry_is_external(r)) {
      opc::RelationshipSet& set = opc::part_relationships_or_insert(base, base_source);
      std::string id = opc::add_relationship(set, r.rel_type, r.target);
      // add_relationship is not given the target mode, so it is set on the entry just appended,
      // which must be the last one. Without it the target would be read as the name of an internal
      // part.
      set.relationships.back().target_mode = r.target_mode;
      remap.emplace(r.id, std::move(id));
      continue;
    }
    if (!carry_is_picture(r)) continue;
    const std::optional<SharedBytes> bytes = opc::shared_part_data(edited, edited_target);
    // Only the bytes and the content type are carried, so a picture with a relationship set of its
    // own is refused, even if that set is empty.
    if (!bytes || opc::part_relationships(edited, edited_target) != nullptr) {
      return Err(DocumentError::other("comparison cannot carry over part " + edited_target));
    }
    std::string name = carry_fresh_part_name(base, edited_target);
    if (std::optional<std::string> type = carry_content_type_of(edited, edited_target)) {
      const std::optional<std::string> base_type = carry_content_type_of(base, name);
      // An override is written only when the base would give the new name another type or none,
      // which leaves the content type table alone where its entries already fit.
      if (base_type != type) opc::set_override_content_type(base.content_types, name, std::move(*type));
    }
    opc::put_part(base, name, *bytes);
    opc::RelationshipSet& set = opc::part_relationships_or_insert(base, base_source);
    remap.emplace(r.id, opc::add_relationship(set, r.rel_type, carry_target_from(base_source, name)));
  }
  return remap;
}

Result<std::string, DocumentError> carry_story_part(opc::Package& base, std::string_view base_source,
                                                    const opc::Package& edited, std::string_view part_name,
                                                    std::string_view rel_type) {
  // All refusals share this one error, and all of them come before the first change to the base.
  const auto refused = [&] {
    return Err(DocumentError::other(
        str_cat({"comparison cannot carry over ", part_name, ", a header or footer only the edited document names"})));
  };
  const std::optional<SharedBytes> bytes = opc::shared_part_data(edited, part_name);
  // An occupied name is refused here, whereas pictures get a fresh name.
  if (!bytes || opc::part_data(base, part_name)) return refused();
  // Links to external targets come along under ids of the part's new set; a part it
  // points to would have to come along too.
  const opc::RelationshipSet* own = opc::part_relationships(edited, part_name);
  if (own != nullptr) {
    for (const opc::Relationship& r : own->relationships) {
      if (!carry_is_external(r)) return refused();
    }
  }
  const std::string_view text = bytes->view();
  TAVRO_ASSIGN_OR_RETURN(StoryPairingIds ids, story_pairing_ids(text));
  if (!ids.bookmarks_outside.empty() || !ids.drawing_numbers.empty() || !ids.drawings_outside.empty()) return refused();
  for (const std::string_view reference : {"commentReference", "footnoteReference", "endnoteReference"}) {
    // A plain substring search over the raw text, so the word refuses the part even where it is
    // ordinary text and not an element name.
    if (text.find(reference) != std::string_view::npos) return refused();
  }
  if (std::optional<std::string> type = carry_content_type_of(edited, part_name)) {
    if (carry_content_type_of(base, part_name) != type) {
      opc::set_override_content_type(base.content_types, part_name, std::move(*type));
    }
  }
  // The order counts: the relationships are added to the base under the part's name first, which
  // yields the new ids, then the text is rewritten with them and stored. Storing the original text
  // would leave it naming ids of the edited package.
  if (own != nullptr && !own->relationships.empty()) {
    TAVRO_ASSIGN_OR_RETURN(RelationshipRemap remap, carry_edited_relationships(base, part_name, edited, part_name));
    TAVRO_ASSIGN_OR_RETURN(std::string remapped, remap_relationship_ids(text, remap));
    opc::put_part(base, part_name, SharedBytes(std::move(remapped)));
  } else {
    opc::put_part(base, part_name, *bytes);
  }
  // This set belongs to the part that will name the header or footer, not to the carried part,
  // whose own set was filled above.
  opc::RelationshipSet& set = opc::part_relationships_or_insert(base, base_source);
  return opc::add_relationship(set, rel_type, carry_target_from(base_source, part_name));
}

Result<std::string, DocumentError> describe_relationship_references(std::string_view story,
                                                                    const opc::Package& package,
                                                                    std::string_view source) {
  const opc::RelationshipSet* set = opc::part_relationships(package, source);
  if (set == nullptr || set->relationships.empty()) return std::string(story);
  std::vector<SpanReplacement> replacements;
  std::string scratch;
  TAVRO_TRY(detail::scan_story_attributes(
      story, [&](const xml::NsReader& reader, const xml::Attribute& a) -> std::optional<DocumentError> {
        const xml::ResolvedName n = reader.resolve_attribute(a.name);
        // The namespace decides and not the prefix, so documents that bind another prefix to it
        // are handled as well.
        if (!n.ns.is(oxml::kRelationshipsNamespace)) return std::nullopt;
        auto value = xml::unescape(a.value, scratch);
        if (!value) return DocumentError::other(xml::error_text(value.error()));
        for (const opc::Relationship& r : set->relationships) {
          // Compared with the unescaped value, as the set holds plain ids. An id the set does not
          // know leaves the attribute as it was.
          if (r.id != *value) continue;
          std::string escaped;
          // Targets may contain ampersands or quotes, which would break the attribute if they were
          // written unescaped.
          xml::append_escaped_attribute(escaped, carry_describe_target(package, source, r));
          // The value must be a view into the story text itself, as its offset comes from
          // subtracting the two pointers.
          const size_t begin = static_cast<size_t>(a.value.data() - story.data());
          replacements.push_back({{begin, begin + a.value.size()}, std::move(escaped)});
          break;
        }
        return std::nullopt;
      }));
  // The replacements are collected as offsets into the original text and applied together, so one
  // of a different length does not shift the others.
  return splice_span_replacements(story, replacements);
}

}  // namespace tavro::document
