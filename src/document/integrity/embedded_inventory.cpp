// Tested by tests/cpp/document/integrity/embedded_inventory_test.cpp.
#include "document/integrity/embedded_inventory.h"

#include <unordered_set>

#include "document/integrity/part_uri_safety.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {

EmbeddedError resolve_error(std::string message) {
  return EmbeddedError{EmbeddedOperation::kResolveEmbeddedContent, std::move(message)};
}

EmbeddedError unsafe_target(std::string_view source, const opc::Relationship& relationship) {
  std::string message(source);
  message += ": relationship ";
  message += relationship.id;
  message += " has an unsafe internal target ";
  message += relationship.target;
  return resolve_error(std::move(message));
}

// Calls `visit` with each "/"-separated segment of `text`, empty ones included.
template <class Visit>
void for_each_segment(std::string_view text, Visit&& visit) {
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, slash - start));
    start = slash + 1;
  }
}

// Whether the target's ".." segments stay at or below the package root when walked
// from the source's directory. Resolution itself clamps at the root, so without this
// walk "../../x.xml" from "/word/document.xml" would quietly become "/x.xml".
bool stays_inside_package(std::string_view source, std::string_view target) {
  size_t depth = 0;
  if (target.empty() || target.front() != '/') {
    const size_t first = source.find_first_not_of('/');
    size_t segments = 1;
    if (first != std::string_view::npos)
      for (char c : source.substr(first)) segments += c == '/' ? 1 : 0;
    depth = segments - 1;
  }
  bool inside = true;
  for_each_segment(target, [&](std::string_view segment) {
    if (!inside || segment.empty() || segment == ".") return;
    if (segment == "..") {
      if (depth == 0) inside = false;
      else --depth;
    } else {
      ++depth;
    }
  });
  return inside;
}

}  // namespace

bool is_internal_relationship(const opc::Relationship& relationship) {
  return !relationship.target_mode || *relationship.target_mode == kInternalTargetMode;
}

Result<std::string, EmbeddedError> resolve_internal_target(std::string_view source,
                                                           const opc::Relationship& relationship) {
  if (!is_internal_relationship(relationship)) {
    std::string message(source);
    message += ": relationship ";
    message += relationship.id;
    message += " is external";
    return Err(resolve_error(std::move(message)));
  }
  if (!is_safe_part_uri(relationship.target) || !stays_inside_package(source, relationship.target))
    return Err(unsafe_target(source, relationship));
  return opc::resolve_relationship_target(source, relationship.target);
}

Result<void, EmbeddedError> check_unique_relationship_ids(
    std::string_view source, const std::vector<opc::Relationship>& relationships) {
  const auto repeated = [&](const opc::Relationship& relationship) {
    std::string message(source);
    message += ": duplicate relationship id ";
    message += relationship.id;
    return resolve_error(std::move(message));
  };
  // The open checks the package's few relationships: up to this many, each id is
  // compared with those before it, which allocates nothing where the set allocates its
  // buckets and a node per id.
  constexpr size_t kIdsComparedOneByOne = 16;
  if (relationships.size() <= kIdsComparedOneByOne) {
    for (size_t i = 1; i < relationships.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (relationships[j].id == relationships[i].id) return Err(repeated(relationships[i]));
    return Ok{};
  }
  std::unordered_set<std::string_view> seen;
  seen.reserve(relationships.size());
  for (const opc::Relationship& relationship : relationships)
    if (!seen.insert(relationship.id).second) return Err(repeated(relationship));
  return Ok{};
}

Result<std::string_view, EmbeddedError> require_part(const opc::Package& package,
                                                     std::string_view part_name) {
  if (std::optional<std::string_view> bytes = opc::part_data(package, part_name)) return *bytes;
  std::string message(part_name);
  message += ": required part is missing";
  return Err(resolve_error(std::move(message)));
}

Result<std::optional<std::string>, EmbeddedError> find_embedded_xml_attribute(const xml::Event& tag,
                                                                              std::string_view name) {
  const auto scan_error = [](const xml::Error& e) {
    return EmbeddedError{EmbeddedOperation::kScanEmbeddedXml, e.to_string()};
  };
  // The whole tag is read, not only up to the match: a tag that repeats an attribute
  // is ambiguous wherever the repeat stands, and the same tag must always give the
  // same answer whichever name is asked for.
  xml::Attributes attributes(tag, /*check_duplicates=*/true);
  std::optional<std::string_view> raw_value;
  TAVRO_TRY(xml::for_each_attribute(
      attributes,
      [&](const xml::Attribute& a) {
        if (!raw_value && a.name == name) raw_value = a.value;
      },
      scan_error));
  if (!raw_value) return std::optional<std::string>();
  auto decoded = xml::unescape(*raw_value);
  if (!decoded) return Err(scan_error(decoded.error()));
  return std::optional<std::string>(std::move(decoded).value());
}

}  // namespace tavro::document
